#pragma once
// The intro comics that lead into the first (tutorial) level: a full-screen
// button over the pages turns them, the skip button closes the comics at any
// page and reads the button.play text on the last one. Closing destroys the comics'
// container (the parent of this object) and starts level 1 in place of the
// lobby.
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/ui/button.h"
#include "game/data/Session.h"

class ComicsController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(ComicsController)
 public:
  static inline const char* const PLAY_LABEL = "button.play";  // a string table key
  // The level the comics lead into.
  static constexpr int FIRST_LEVEL = 1;

  // Scene content. The skip button's label is a Text on it or below it.
  engine::Ref<engine::Button> skipButton;
  // Where the skip button goes as the play button on the last page (its rectangle
  // is copied): a spot the scene keeps clear of the page's pictures. Without
  // one the button is centred.
  engine::Ref<engine::GameObject> playSpot;
  engine::Ref<engine::Button> pagesWrapper;
  std::vector<engine::Ref<engine::GameObject>> pages;
  int activePage = 0;

  void Start() override;

  void CloseComics();
  // Sets the active level and switches from the lobby to its round, at once.
  void ScreenManagerToCoreGame(int activeLevel);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("skipButton", &ComicsController::skipButton);
    f("playSpot", &ComicsController::playSpot);
    f("pagesWrapper", &ComicsController::pagesWrapper);
    f("pages", &ComicsController::pages);
    f("activePage", &ComicsController::activePage);
    f.Message("CloseComics", &ComicsController::CloseComics);
  }

 private:
  void OnSkipClicked();
  void OnPageTapped();
  void ShowOnly(int page);
  void TurnSkipIntoPlay();
  bool closed_ = false;
};
