#pragma once

#include <map>
#include <string>

// The exports of a stand-in pxtone library for the null platform's loader: every name of
// kPxtoneFunctionNames bound to a function of the very type the player calls it through,
// each answering success. A test replaces the entries it watches with its own functions,
// which must have the same types.
std::map<std::string, void*> PxtoneStandIn();
