#pragma once
// Driving the label screen's dialogs in tests: a handler run under the
// message seam (a refusal's silent abort caught), or a text typed into an
// edit that is then left.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <vector>

#include "rtl/exceptions.h"
#include "ui/form.h"
#include "ui/seam.h"

struct SaidaDialogo {
  std::vector<ui::seam::Shown> mostradas;  // the messages, in order
  bool abortou = false;                    // the handler refused (silent abort)
  QString ultima() const { return mostradas.empty() ? QString() : mostradas.back().text; }
};

inline SaidaDialogo RodaNoDialogo(const std::function<void()>& handler) {
  ui::seam::Scope scope;
  SaidaDialogo r;
  try {
    handler();
  } catch (const rtl::EAbort&) {
    r.abortou = true;
  }
  r.mostradas = scope.shown();
  return r;
}

inline SaidaDialogo DigitaESai(QLineEdit* e, const QString& texto) {
  e->setText(texto);
  return RodaNoDialogo([e] { ui::runOnExit(e); });
}
