// What every reader refuses before reading, in any of the encodings an answer may come in: a
// document type declaration in the prolog, and a UTF-8 byte order mark before a declaration
// that names another encoding. Only the prolog is looked at: "<!DOCTYPE" later in the text is
// the text of a comment, a processing instruction or a CDATA section, or an error the readers
// report where they meet it.
#pragma once

#include <string_view>

namespace kf::easysoap::detail {

// Raises SOAPException for what the prolog may not hold.
void CheckProlog(std::string_view bytes);

} // namespace kf::easysoap::detail
