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

// The test station's reader as a serial one on COM2 (CR LF ending its
// packets), and back to the keyboard reader without serial port.
inline QString SqlEstacaoLeitorSerial() {
  return QStringLiteral(
      "UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'S', terminal_sem_porta_serial = 0, "
      "porta_leitor = 'COM2', bits_segundos_leitor = 9600, bits_dados_leitor = 8, "
      "bits_parada_leitor = 1, string_fim_leitor = E'\\r\\n'");
}
inline QString SqlEstacaoLeitorTeclado() {
  return QStringLiteral(
      "UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'L', terminal_sem_porta_serial = 1, "
      "porta_leitor = NULL, string_fim_leitor = NULL");
}

inline SaidaDialogo DigitaESai(QLineEdit* e, const QString& texto) {
  e->setText(texto);
  return RodaNoDialogo([e] { ui::runOnExit(e); });
}
