#pragma once

#include <string>

namespace zul::test {

/// From now on a crash of this process prints its call stack and creates the file `mark`, if one is given.
void ReportCrashes(const std::string& mark = {});

}  // namespace zul::test
