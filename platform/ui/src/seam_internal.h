#pragma once
// Hooks of Form::ShowModal into the test seam.
namespace ui {
class Form;
namespace seam {
void beforeModal(Form* f);
void afterShow(Form* f);
void afterModal(Form* f, int result);
}  // namespace seam
}  // namespace ui
