#pragma once
// Tells what a box's challenges are when its coloured circle is tapped: the box's name and one line
// on a card in its colour, for a few seconds or until the card is tapped. Name and colour are the
// box's look in assets/catalogue/boxes.json; the lines are scene data. The card is the object this
// component sits on.
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

class Label;
class Sprite;
template <class T>
class TypeBuilder;

class UiBoxInfo : public Component {
 public:
  Ref<Label> title;
  Ref<Label> line;
  Ref<Sprite> card;                          // takes the box's colour
  float seconds = 6;                         // how long the card stays
  std::map<std::string, std::string> lines;  // by box key

  // The card of the box with this key of boxes.json ("situacion", ...); an unknown key shows nothing.
  void Show(const std::string& box);
  void Hide();

  static void Describe(TypeBuilder<UiBoxInfo>& t);

 protected:
  void OnDisabled() override { hide_ = 0; }

 private:
  Routine HideLater();
  RoutineHandle hide_ = 0;
};
