#include <fstream>
#include <sstream>
#include <string>

#include "Seeds.h"

namespace zul::fuzz {

/// The examples of the query language's manual, each as a user would type it.
void RecordQueries(const Seeds& seeds, const std::filesystem::path& manual) {
  std::ifstream file(manual);
  std::string line;
  std::string example;
  bool inExample = false;
  int count = 0;
  while (std::getline(file, line)) {
    if (!inExample && line == "```query") {
      inExample = true;
      example.clear();
    } else if (inExample && line == "```") {
      inExample = false;
      seeds.Write("query", "manual-" + std::to_string(++count), example);
    } else if (inExample) {
      example += (example.empty() ? "" : "\n") + line;
    }
  }
  // And the forms that the examples leave out: escapes, decorated names, servers, and the clauses together.
  for (const char* text : {"events [_Time_Range between {ts'2026-01-05 00:00:00.000'} and {d'2026-01-12'}]",
                           "events [select (_Title, start(_Time_Range)), order by (_Title desc), _Title like 'q%']",
                           "contacts [any(_Last_Name = 'O''Neil', all(_First_Name is not null)), T<1A@3> != 2]",
                           "events [from (S<1@2>, S<3@4>), not _Title in ('a', 'b'), -(_Seats + 1) * 2 / 3 >= 0]"}) {
    seeds.Write("query", "form-" + std::to_string(++count), text);
  }
}

}  // namespace zul::fuzz
