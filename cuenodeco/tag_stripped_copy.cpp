#include "tag_stripped_copy.h"

#include <string_view>
#include <vector>

#include "tag_remover.h"

bool cuenodeco_body(LineReader& fin, OutputFile& fout) {
  std::vector<char> result;
  std::string_view line;
  while (fout.ok() && fin.next(line)) {
    if (result.size() < line.size()) result.resize(line.size());
    fout.write(std::string_view(result.data(), remove_tags(line, result.data())));
  }
  return true;
}
