#pragma once
// What an account pane's message pre-filter is handed: presses and
// double-clicks of the left button in screen pixels, over a page tab or
// button 100 (its id) or elsewhere (0); any other message as Other.
struct BatchGroupPaneInput {
  enum Kind { Other, LButtonDown, LButtonDblClk };
  Kind kind = Other;
  int controlId = 0;
  int screenX = 0, screenY = 0;
};
