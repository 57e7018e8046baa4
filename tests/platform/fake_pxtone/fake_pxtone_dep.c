/* A library the stand-in pxtone library needs, under the one name the dynamic loader looks
   for. The real build does nothing when loaded; the build planted in a game folder leaves an
   empty file at the path ORV_FAKE_DEPENDENCY_MARK names, so a test can tell which one the
   loader took. */
#include <stdio.h>
#include <stdlib.h>

#ifdef ORV_PLANTED
__attribute__((constructor)) static void LeaveMark(void) {
  const char* mark = getenv("ORV_FAKE_DEPENDENCY_MARK");
  if (!mark) return;
  FILE* f = fopen(mark, "w");
  if (f) fclose(f);
}
#endif

int orv_fake_dependency_value(void) { return 1; }
