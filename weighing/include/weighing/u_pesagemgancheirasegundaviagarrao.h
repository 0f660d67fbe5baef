#pragma once
// TF_PesagemGancheiraSegundaViaGarrao: prints again the classification labels
// of one slaughtered carcass, found by slaughter date and sequence, for the
// pieces and sides ticked, on the port chosen. The labels come from the
// classification layout of the slaughter parameters: a new-format layout goes
// to the label thread as a print-only request; a fixed-format layout is
// written by the form straight to the port.
//
// The port chosen is kept as PORT of the section
// F_PesagemGancheiraSegundaViaGarrao of ".\PORT.INI", next to the printer-port
// dialog's first line, which stays as it is.
#include <QCheckBox>
#include <QComboBox>
#include <QString>
#include <QToolButton>
#include <memory>

#include "frame/c_form5.h"
#include "peripherals/u_layoutetiqueta.h"

namespace db {
class Query;
}
namespace ui {
class DateEdit;
class TNumEdit;
}  // namespace ui

// The port of the form's section in ".\PORT.INI"; empty when there is none.
QString LePortaSegundaViaGarrao();
// Writes the form's port, keeping every other line of the file (the printer
// port's first line above all). rtl::Exception when it cannot be written.
void GravaPortaSegundaViaGarrao(const QString& porta);

// The data query narrowed to the pieces (CLAUSULA_IN key 1) and sides (key 2)
// ticked.
QString FiltraPecasBandasGarrao(const QString& sql);

class TF_PesagemGancheiraSegundaViaGarrao : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraSegundaViaGarrao(QWidget* owner = nullptr);
  ~TF_PesagemGancheiraSegundaViaGarrao() override;

  ui::DateEdit* edtDataAbate;  // "Data Abate"
  ui::TNumEdit* edtSequencia;  // "Sequência"
  QCheckBox* chkTraserio;      // "Traseiro", piece 1
  QCheckBox* chkPontaAgulha;   // "Ponta De Agulha", piece 2
  QCheckBox* chkDianteiro;     // "Dianteiro", piece 3
  QCheckBox* chkBandaA;        // "A"
  QCheckBox* chkBandaB;        // "B"
  QComboBox* cmbPortaImpressora;
  QToolButton* B_Confirmar;  // "&Confirmar"

  db::Query* Q_RegistroAbate;
  db::Query* Q_ParametroGado;
  db::Query* Q_Sql;

  double codigoEmpresa = 0;  // not read by the form

  virtual void B_ConfirmarClick(QObject* Sender);

  static QString Caption() { return QStringLiteral("Impressão 2ª Via Etiqueta Garrão"); }

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void ImprimeEtiquetasGarrao();
  // One field's select expression: every expression padded to its width.
  QString MontarExpressaoCampoGarrao(const TCampoLayout& campo, const TColunasLayout& colunas);
  // Binds the carcass's values to the markers of a layout query.
  void VinculaRegistroAbate(db::Query& q);
  void ImprimeLayoutFixo(double idLayout, int copias, const QString& sqlDados);

  QString porta;
  QString TempSQL;
  QString cracha;  // not used
  QString campo;   // not used
  std::unique_ptr<db::Query> registro_, parametro_, sql_;
};

extern TF_PesagemGancheiraSegundaViaGarrao* F_PesagemGancheiraSegundaViaGarrao;
