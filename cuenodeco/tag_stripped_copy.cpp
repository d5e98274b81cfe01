#include "tag_stripped_copy.h"

#include <span>
#include <string_view>

#include "tag_remover.h"

void cuenodeco_body(LineReader& fin, OutputFile& fout) {
  // Markup never spans lines, so whole buffers of lines go through at once,
  // stripped in place: the result is never longer than the text.
  std::span<char> lines;
  while (fout.ok() && fin.next_lines(lines)) {
    const std::size_t size = remove_tags({lines.data(), lines.size()}, lines.data());
    fout.write({lines.data(), size});
  }
}
