#pragma once
// Sits on the privacy-policy notice: the notice shows on every start until the tutorial is completed.
#include "engine/component.h"

template <class T>
class TypeBuilder;

class PrivacyPolicyController : public Component {
 public:
  static void Describe(TypeBuilder<PrivacyPolicyController>& t);

 protected:
  void OnFirstRun() override;
};
