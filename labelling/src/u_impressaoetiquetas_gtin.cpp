// The label screen: the product identified by its GTIN-13.
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultastara.h"
#include "ui/timer.h"

namespace {

const QString kGtinNaoLocalizado =
    QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");

}  // namespace

void TF_ImpressaoEtiquetas::PreparaGtin() { TimerLeitorUSB->setOnTimer([this] { TimerLeitorUSBTimer(); }); }

// GTIN mode needs both login settings: the search flag reading as 0 and the identification type
// "B". This is more than a query, since each call also sets whether Edit2 accepts typing.
bool TF_ImpressaoEtiquetas::IdentificaProdutoPorGTIN() {
  const bool gtin = NumeroDe(LinhaLogin(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA"))) == 0 &&
                    LinhaLogin(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString() == QLatin1String("B");
  // In GTIN mode a reader of type "S" or vUtilizaPrePesagem locks the field. Outside it,
  // vUtilizaPrePesagem leaves the lock as it was.
  if (gtin)
    Edit2->setReadOnly(parametroPeriferico.TipoLeitor == QLatin1String("S") || vUtilizaPrePesagem);
  else if (!vUtilizaPrePesagem)
    Edit2->setReadOnly(false);
  return gtin;
}

void TF_ImpressaoEtiquetas::LocalizaProdutoGTIN(const QString& ean) {
  if (ean.isEmpty()) return;
  const QString produto = labelling::ProdutoDoGtin(Q_DetalhesProduto->database(),
                                                   NumeroDe(LinhaLogin(QStringLiteral("CODIGO_EMPRESA"))), ean);
  if (!produto.isEmpty()) {
    if (Edit2->text().isEmpty()) codigoEAN13LidoOld.clear();
    Edit2->setText(produto);
    // While Edit2Exit runs, codigoEAN13LidoOld is thus either empty or equal to the code just
    // read, never some third code.
    if (codigoEAN13LidoOld != ean) codigoEAN13LidoOld.clear();
    // Set only around Edit2Exit and cleared at the end, so a later exit from the field does not
    // see this code.
    codigoEAN13Lido = ean;
    Edit2Exit();
    codigoEAN13LidoOld = ean;
  } else {
    Edit2->clear();
    Desliga();
    MensagemTela(kGtinNaoLocalizado, 15);
    Label17->clear();
    Label22->clear();
    Label16->clear();
    Edit2Exit();
    Foca(Edit2);
    codigoEAN13LidoOld.clear();
  }
  codigoEAN13Lido.clear();
}

void TF_ImpressaoEtiquetas::TimerLeitorUSBTimer() {
  if (IdentificaProdutoPorGTIN()) {
    codigo_produto_old.clear();
    codigoEAN13LidoOld.clear();
    // The digits collected go with the edit: the next code starts afresh.
    codigoEAN13Lido.clear();
    Edit2->clear();
  }
  // Switched off in either mode, so each start of the timer acts once.
  TimerLeitorUSB->setEnabled(false);
}

int TF_ImpressaoEtiquetas::EscolheValor(bool flag, int a, int b) { return flag ? a : b; }
