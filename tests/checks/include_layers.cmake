# Fails when a file under src/ includes a header of a folder above its own. The layers, from
# the top: shell, script, save, scene, particles, objects, media, then platform and common at
# the bottom. A lower layer that must call a higher one gets the routine handed down at
# start-up through the engine's routine tables, never by including the higher header.
#
#   cmake -DSOURCE_DIR=<repository>/src -P include_layers.cmake
if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "include_layers: SOURCE_DIR must name the source folder")
endif()

set(layers shell script save scene particles objects media platform common)
# platform and common share the bottom rank.
set(rank_shell 0)
set(rank_script 1)
set(rank_save 2)
set(rank_scene 3)
set(rank_particles 4)
set(rank_objects 5)
set(rank_media 6)
set(rank_platform 7)
set(rank_common 7)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp"
     "${SOURCE_DIR}/*.c")
set(faults "")
set(checked 0)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+/" top "${file}")
  string(REPLACE "/" "" top "${top}")
  list(FIND layers "${top}" known)
  if(known EQUAL -1)
    continue()  # the engine context and the process entry sit above every layer
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+/" folder "${header}")
    string(REPLACE "/" "" folder "${folder}")
    list(FIND layers "${folder}" layer)
    if(layer EQUAL -1)
      continue()
    endif()
    if(rank_${folder} LESS rank_${top})
      string(APPEND faults "\n  ${file} includes ${header} (${top} is below ${folder})")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "include_layers: no source files found under ${SOURCE_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "Includes that run up the layers:${faults}")
endif()
message(STATUS "include_layers: ${checked} files, every include down or level")
