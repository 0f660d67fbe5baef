// The label screen: the internal labels read for the box.
#include <memory>

#include "devices/serialport.h"
#include "labelling/u_etiquetainterna.h"
#include "labelling/u_impressaoetiquetaconferencia.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_entrada.h"
#include "peripherals/rotinas.h"
#include "ui/clientdataset.h"
#include "ui/style.h"

// Sets up the in-memory table of labels being read and the F3 key that asks for a reading by hand.
void TF_ImpressaoEtiquetas::PreparaEtiquetaInterna() {
  qEtq = new ui::ClientDataSet(this);
  qEtq->setObjectName(QStringLiteral("qEtq"));
  qEtq->setFields(
      {QStringLiteral("CODBAR_ETIQUETA"), QStringLiteral("ID"), QStringLiteral("CODIGO_PRODUTO")});
  // F3 is the slaughter lots' key while their panel shows.
  keys().add(
      Qt::Key_F3, Qt::NoModifier, [this] { return !pnlLoteAbate->isVisibleTo(this); },
      [this] {
        // False means the product needs no internal label, so the cursor goes to the piece count
        // instead.
        if (!LeEtiquetasInternas(true)) Foca(TolvekSpinEdit1);
      });
}

// Returns whether the product requires internal labels, not whether the reading succeeded. The
// dialog opens only if it does and either a full-length code was captured or the caller forces it.
bool TF_ImpressaoEtiquetas::LeEtiquetasInternas(bool forcar) {
  const bool detalhes = Q_DetalhesProduto->Active() && !Q_DetalhesProduto->IsEmpty();
  const bool exige = detalhes && NumeroDe(Detalhe(QStringLiteral("EXIGE_ETIQUETA_INTERNA"))) == 1;
  vProdutoExigeLeituraEtiqueta = exige;
  const bool lida = codigoProtudoEtiquetaInterna.size() == labelling::kTamanhoEtiquetaInterna;
  if (!exige || !(lida || forcar)) return vProdutoExigeLeituraEtiqueta;

  std::unique_ptr<TF_ImpressaoEtiquetaConferencia> dialogo;
  // Shared ending for the normal and the failing path. It must run while the dialog still exists,
  // since it reads vConfirmado, and it clears the captured code so that the same one does not open
  // the dialog again.
  const auto fim = [this, &dialogo] {
    if (dialogo && dialogo->vConfirmado) {
      // The number of labels read becomes the piece count. The exit handler is called by hand to
      // process it, then the field is locked so the count cannot drift from the labels.
      TolvekSpinEdit1->setValue(qEtq->RecordCount());
      TolvekSpinEdit1Exit();
      TolvekSpinEdit1->setReadOnly(true);
      ui::setBackground(TolvekSpinEdit1, palette().color(QPalette::Button));
      ui::setTextColor(TolvekSpinEdit1, palette().color(QPalette::Dark));
      etiquetaInterna.clear();
      const int cod = qEtq->fieldIndex(QStringLiteral("CODBAR_ETIQUETA"));
      const int id = qEtq->fieldIndex(QStringLiteral("ID"));
      const int produto = qEtq->fieldIndex(QStringLiteral("CODIGO_PRODUTO"));
      for (int i = 0; i < qEtq->RecordCount(); ++i)
        etiquetaInterna.push_back(TEtiquetaInterna{NumeroDe(qEtq->valueAt(i, id)),
                                                   NumeroDe(qEtq->valueAt(i, produto)),
                                                   qEtq->valueAt(i, cod).toString()});
    } else {
      // A reading not confirmed leaves the box without labels: none of those
      // read may travel with its label request.
      etiquetaInterna.clear();
      qEtq->Close();
      qEtq->Open();
    }
    dialogo.reset();
    codigoProtudoEtiquetaInterna.clear();
    Foca(Edit2);
  };
  try {
    qEtq->Close();
    qEtq->Open();
    dialogo = std::make_unique<TF_ImpressaoEtiquetaConferencia>(this);
    dialogo->vIdItemTabelaPCP = NumeroDe(CampoDe(Q_OrdemProducao, QStringLiteral("ID_ITEM_TABELA_PCP")));
    // Labels confirmed earlier go back into the emptied table, so a new reading continues from
    // them.
    for (const TEtiquetaInterna& e : etiquetaInterna) {
      qEtq->Append();
      qEtq->FieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(e.CODIGO_BARRA);
      qEtq->FieldByName(QStringLiteral("ID")).setAsFloat(e.ID);
      qEtq->FieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(e.CODIGO_PRODUTO);
      qEtq->Post();
    }
    // The code that opened the dialog is entered as if typed there, so it need not be scanned
    // again.
    if (codigoProtudoEtiquetaInterna.size() == labelling::kTamanhoEtiquetaInterna) {
      dialogo->edtCodBarManual->setText(codigoProtudoEtiquetaInterna);
      dialogo->edtCodBarManualExit();
    }
    pesagemAtiva = false;
    // The dialog opens the serial reader itself.
    if (parametroPeriferico.TipoLeitor == QStringLiteral("S")) FecharPorta(ComPortLeitor);
    dialogo->ShowModal();
  } catch (...) {
    // Without this an exception would leave half-read labels and the captured code behind.
    fim();
    throw;
  }
  fim();
  return vProdutoExigeLeituraEtiqueta;
}

// Copies the table into plain rows, with values in the same order as campos. A closed table gives
// a result not marked active, which differs from an active one without rows.
TLinhasConsulta TF_ImpressaoEtiquetas::LinhasEtiquetasInternas() const {
  TLinhasConsulta r;
  if (!qEtq->Active()) return r;
  r.ativo = true;
  r.campos = qEtq->fieldNames();
  for (int i = 0; i < qEtq->RecordCount(); ++i) {
    std::vector<rtl::Variant> linha;
    for (int c = 0; c < qEtq->FieldCount(); ++c) linha.push_back(qEtq->valueAt(i, c));
    r.linhas.push_back(std::move(linha));
  }
  return r;
}
