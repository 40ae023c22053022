// The check before a turn's click: the pane must show the page it opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/page_check.h"

namespace rediv::ui {
namespace {

constexpr const char* kFight = "http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3";

TEST(PageCheck, TheSameSiteAndPathWithTheFieldsOpenedIsTheSamePage) {
  struct Case {
    const char* shown;
    bool same;
  };
  const std::vector<Case> cases = {
      {kFight, true},
      {"HTTP://127.0.0.1:8000/game/fight/index/harbor?W=PL-WORLD3", true},        // letter case, no final slash
      {"https://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3", true},      // moved to https
      {"http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3&s=9#top", true},  // a field added, a fragment
      {"http://127.0.0.1:8000/Game/Fight/Index/%48ARBOR/?w=pl-world3", true},     // an escape read
      {"http://127.0.0.1:8000/Login?ReturnUrl=%2FGame%2FFight%2FIndex%2FHARBOR%2F%3Fw%3Dpl-world3", false},
      {"http://127.0.0.1:8000/Game/Fight/Index/PALACE_GARDEN/?w=pl-world3", false},  // another path
      {"http://127.0.0.1:8000/Game/Fight/Index/HARBOR/extra/?w=pl-world3", false},
      {"http://127.0.0.1:8000/Game/Fight/Index/HARBOR/", false},                  // a field lost
      {"http://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world4", false},      // a field changed
      {"http://127.0.0.1:8001/Game/Fight/Index/HARBOR/?w=pl-world3", false},      // another port
      {"http://gra.example:8000/Game/Fight/Index/HARBOR/?w=pl-world3", false},    // another host
      {"ftp://127.0.0.1:8000/Game/Fight/Index/HARBOR/?w=pl-world3", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SamePage(kFight, c.shown), c.same) << c.shown;

  // The default ports of http and https are one site.
  EXPECT_TRUE(SamePage("http://gra.example/Game/Fight/Index/HARBOR/", "https://GRA.example/Game/Fight/Index/HARBOR"));
  EXPECT_TRUE(SamePage("http://gra.example/", "https://gra.example:443/"));
  EXPECT_FALSE(SamePage("https://gra.example/", "http://gra.example/")) << "no step down from https";
}

TEST(PageCheck, WwwOnTheHostAndAPlusForASpaceInTheQueryAreWhatSitesDo) {
  struct Case {
    const char* opened;
    const char* shown;
    bool same;
  };
  const std::vector<Case> cases = {
      // "www." added or dropped, in either direction, with the rest kept.
      {"http://gra.example/Game/Fight/", "http://www.gra.example/Game/Fight/", true},
      {"http://www.gra.example/Game/Fight/", "http://gra.example/Game/Fight/", true},
      {"http://gra.example/Game/Fight/", "https://WWW.Gra.Example/game/fight", true},
      {"http://www.gra.example:8000/Game/Fight/?w=pl", "http://gra.example:8000/Game/Fight/?w=pl&s=1", true},
      // Only "www." itself, once, and only at the front.
      {"http://gra.example/Game/Fight/", "http://www2.gra.example/Game/Fight/", false},
      {"http://www.gra.example/Game/Fight/", "http://www2.gra.example/Game/Fight/", false},
      {"http://gra.example/Game/Fight/", "http://wwwgra.example/Game/Fight/", false},
      {"http://gra.example/Game/Fight/", "http://www.www.gra.example/Game/Fight/", false},
      {"http://gra.example/Game/Fight/", "http://m.gra.example/Game/Fight/", false},
      {"http://gra.example/Game/Fight/", "http://inna-gra.example/Game/Fight/", false},  // ends with the name
      {"http://gra.example/Game/Fight/", "http://www.inna-gra.example/Game/Fight/", false},
      {"http://gra.example/Game/Fight/", "http://gra.example.www/Game/Fight/", false},
      {"http://gra.example/Game/Fight/", "http://www.gra.example/Game/Map/", false},  // another path
      {"http://gra.example/Game/Fight/", "http://www.gra.example:8000/Game/Fight/", false},  // another port
      {"https://gra.example/Game/Fight/", "http://www.gra.example/Game/Fight/", false},  // no step down
      // "+" and "%20" are one space in a query's values and names.
      {"http://gra.example/Szukaj/?q=Nocny%20Marek", "http://gra.example/Szukaj/?q=Nocny+Marek", true},
      {"http://gra.example/Szukaj/?q=Nocny+Marek", "http://gra.example/Szukaj/?q=Nocny%20Marek", true},
      {"http://gra.example/Szukaj/?q=Nocny Marek", "http://gra.example/Szukaj/?q=Nocny+Marek", true},
      {"http://gra.example/Szukaj/?moje+pole=a+b", "http://gra.example/Szukaj/?moje%20pole=a%20b", true},
      {"http://gra.example/Szukaj/?q=a+b&w=pl", "http://www.gra.example/Szukaj/?w=pl&q=a%20b&s=2", true},
      // A "+" escaped is a plus, not a space; a path's "+" is a plus.
      {"http://gra.example/Szukaj/?q=a%2Bb", "http://gra.example/Szukaj/?q=a+b", false},
      {"http://gra.example/Szukaj/?q=a+b", "http://gra.example/Szukaj/?q=a%2Bb", false},
      {"http://gra.example/Szukaj/?q=a+b", "http://gra.example/Szukaj/?q=ab", false},
      {"http://gra.example/Szukaj/?q=a+b", "http://gra.example/Szukaj/?q=a++b", false},
      {"http://gra.example/Nocny%20Marek/", "http://gra.example/Nocny+Marek/", false},
      {"http://gra.example/Nocny+Marek/", "http://gra.example/Nocny%20Marek/", false},
      {"http://gra.example/Nocny+Marek/", "http://gra.example/Nocny%2BMarek/", true},  // an escape read
  };
  for (const Case& c : cases) EXPECT_EQ(SamePage(c.opened, c.shown), c.same) << c.opened << " -> " << c.shown;

  // What is wrong is still named after the path found.
  EXPECT_EQ(WrongPage("http://gra.example/Game/Fight/", {"http://www2.gra.example/Game/Fight/", 200, false}),
            "to nie ta strona: otwarto /Game/Fight/, jest /Game/Fight/");
  EXPECT_EQ(WrongPage("http://gra.example/Game/Fight/?q=a+b", {"https://www.gra.example/Game/Fight/?q=a%20b", 200, false}),
            "");
}

TEST(PageCheck, WhatIsWrongNamesThePageOpenedAndThePageFound) {
  const std::string token = "http://127.0.0.1:8000/Game/Ranking/Character/?w=pl-world3&token=0123456789abcdef";
  struct Case {
    platform::PaneDocument shown;
    std::string opened;
    std::string why;
  };
  const std::vector<Case> cases = {
      {{kFight, 200, false}, kFight, ""},
      {{kFight, 0, false}, kFight, ""},  // a status the engine does not tell
      {{kFight, 302, false}, kFight, ""},
      {{"", 0, false, false}, kFight, ""},  // a desktop that cannot tell
      {{"http://127.0.0.1:8000/Login?ReturnUrl=%2FGame", 200, false},
       kFight,
       "to nie ta strona: otwarto /Game/Fight/Index/HARBOR/, jest /Login"},
      {{kFight, 500, false}, kFight,
       "strona odpowiedziała błędem HTTP 500: otwarto /Game/Fight/Index/HARBOR/, jest /Game/Fight/Index/HARBOR/"},
      {{kFight, 404, false}, kFight,
       "strona odpowiedziała błędem HTTP 404: otwarto /Game/Fight/Index/HARBOR/, jest /Game/Fight/Index/HARBOR/"},
      {{kFight, 200, true}, kFight,
       "strona się nie wczytała: otwarto /Game/Fight/Index/HARBOR/, jest strona błędu przeglądarki"},
      {{"", 0, false}, kFight, "strona się nie wczytała: otwarto /Game/Fight/Index/HARBOR/, nie ma żadnej strony"},
      // The user's token is never named: only paths are.
      {{"http://127.0.0.1:8000/Login?next=x&token=0123456789abcdef", 200, false}, token,
       "to nie ta strona: otwarto /Game/Ranking/Character/, jest /Login"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrongPage(c.opened, c.shown), c.why) << c.shown.address;
}

}  // namespace
}  // namespace rediv::ui
