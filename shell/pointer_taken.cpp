/*
 * Holds the notice once, with CRLF line ends for the box, and derives the stream's plain-newline
 * copy from it.
 */
#include "shell/pointer_taken.h"

#include <string>

#include "ui/application.h"

namespace rediv {

const char* const kPointerTakenText =
    "Witaj drogi użytkowniku Rediv Bot!\r\n"
    "Na tym pulpicie inny Rediv Bot już klika\r\n"
    "kursorem myszy. Dwa boty zabierałyby sobie\r\n"
    "nawzajem kursor, więc ten się nie uruchomi.\r\n"
    "Uruchom go z opcją -b, a będzie klikał w tle,\r\n"
    "we własnym oknie, obok tamtego.\r\n"
    "\r\n"
    "~Zuvadi";

void TellPointerTaken(std::ostream& err) {
  std::string lines = kPointerTakenText;
  // Erasing the "\r" leaves the "\n" at the same index, so the search can go on from there.
  for (size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
  // Flushed first, because the box below holds this call until it is closed.
  err << lines << '\n' << std::flush;
  ui::ShowMessage(kPointerTakenText);
}

}  // namespace rediv
