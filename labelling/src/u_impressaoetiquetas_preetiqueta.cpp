// The label screen: the pre-labels.
#include <memory>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_leiturapreetiqueta.h"
#include "rtl/strings.h"
#include "ui/cursor.h"
#include "ui/guard.h"

// Lets the operator read a pre-label in a dialog, from the button or F9, and locks the screen to
// what was read. The accepted id, text and piece count stay in members, which ImprimeEtiqueta
// copies into the next box's request. The key tests the button's state itself, since a shortcut
// does not pass through the button.
void TF_ImpressaoEtiquetas::PreparaPreEtiqueta() {
  ui::on(btnLerPreEtiqueta, &QToolButton::clicked, this,
         [this] { btnLerPreEtiquetaClick(btnLerPreEtiqueta); });
  keys().add(Qt::Key_F9, [this] {
    if (!btnLerPreEtiqueta->isHidden() && btnLerPreEtiqueta->isEnabled())
      btnLerPreEtiquetaClick(btnLerPreEtiqueta);
  });
}

void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick(QObject*) {
  std::unique_ptr<TF_LeituraPreEtiqueta> dialogo;
  {
    // Scoped to this block so the wait cursor is gone before the dialog opens.
    ui::HourGlass ampulheta;
    vAumomatizarLeituraPreEtiquetaSaidaProducao =
        NumeroDe(LinhaLogin(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO"))) == 1;
    if (!pesagemAtiva) {
      MostrarMensagemPadrao(QStringLiteral("Atenção! Pesagem não esta ativa! "), 15, false);
      return;
    }
    // Cleared before the dialog is shown, so cancelling leaves no earlier pre-label in force.
    vPreEtiquetasID = 0;
    vPreEtiquetasQtdePecas = 0;
    vPreEtiquetasEtiqueta.clear();
    dialogo = std::make_unique<TF_LeituraPreEtiqueta>(this);
  }
  dialogo->edtEtiqueta->clear();
  dialogo->edtQtdePecas->clear();
  dialogo->habilitaCamposPrePesagem(vUtilizaPrePesagem);
  if (dialogo->ShowModal() != ui::mrOk) {
    vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    return;
  }
  vPreEtiquetasID = dialogo->vID_PreEtiqueta;
  vPreEtiquetasEtiqueta = rtl::Trim(dialogo->edtEtiqueta->text());
  if (TimerLeitorUSB->Enabled()) TimerLeitorUSB->setEnabled(false);
  // Text that is not a number gives 0. The count is then read back from the control, so the member
  // holds what the control accepted.
  TolvekSpinEdit1->setValue(rtl::Trim(dialogo->FQtdePecas).toInt());
  vPreEtiquetasQtdePecas = TolvekSpinEdit1->value();
  TolvekSpinEdit1Exit();
  TolvekSpinEdit1->setReadOnly(true);
  Edit2->setReadOnly(true);
}

void TF_ImpressaoEtiquetas::HabilitaPreEtiqueta() {
  if (!btnLerPreEtiqueta->isHidden()) btnLerPreEtiqueta->setEnabled(pesagemAtiva);
  TolvekSpinEdit1->setReadOnly(vUtilizaPrePesagem);
}

// Uses the open parameter query when it has the column; otherwise looks it up by company, the
// line's first and then the current one.
rtl::Variant TF_ImpressaoEtiquetas::ParametroTela(const QString& coluna) const {
  if (Q_Parametros->Active() && Q_Parametros->FindField(coluna)) return CampoDe(Q_Parametros, coluna);
  const rtl::Variant empresa = LinhaLogin(QStringLiteral("CODIGO_EMPRESA"));
  return BuscaCampo(QStringLiteral("KOVAR_PCP.PARAMETROS"), coluna, QStringLiteral("CODIGO_EMPRESA"),
                    QString(), empresa.isNull() || empresa.isEmpty() ? EmpresaAtual() : empresa);
}
