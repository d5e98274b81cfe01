#include "tag_stripped_copy.h"

#include <string_view>
#include <vector>

#include "tag_remover.h"

bool cuenodeco_body(LineReader& fin, OutputFile& fout) {
  // Markup never spans lines, so whole buffers of lines go through at once.
  std::vector<char> result;
  std::string_view lines;
  while (fout.ok() && fin.next_lines(lines)) {
    if (result.size() < lines.size()) result.resize(lines.size());
    fout.write(std::string_view(result.data(), remove_tags(lines, result.data())));
  }
  return true;
}
