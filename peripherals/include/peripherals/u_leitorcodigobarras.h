#pragma once
// Box barcodes read at a screen: the layout query each screen holds
// (Q_ParametoCodigoBarras, with the screen's own tag), the product of an EAN,
// and the decoding of a scanned code by the label-number dialogs. The fields
// are cut by the pure routines of u_codigobarras.h.
#include <QString>

#include "db/database.h"
#include "peripherals/u_codigobarras.h"
#include "rtl/datetime.h"
#include "rtl/variant.h"

namespace peripherals {

// Tag of the label-number dialogs' statements.
inline const QString kTagNumeroEtiqueta = QStringLiteral("/*PRG# 4903*/");

// The layout query's text: every column of the items of the layout whose
// CAMPO_CHAVE is :campo_chave, only those of :coluna_relacionada unless that
// bind is empty. tag goes right after SELECT (empty: none).
QString SqlParametoCodigoBarras(const QString& tag);

// Closes the query, gives it the layout text when it has none, binds both
// and opens it. Callers read the current row's qtd_digitos and posicao.
void LocalizaParametros(db::Query& Q_ParametoCodigoBarras, double campo_chave,
                        const QString& coluna_relacionada);

// The rows of an open layout query as the decoder reads them.
LayoutCodigoBarras LayoutDaConsulta(db::Query& Q_ParametoCodigoBarras);

// IMPRIME_EMPRESA of the company's box numbering; 0 without a row.
int ImprimeEmpresa(db::Database& banco, const rtl::Variant& empresa);

// The product code of the first product whose EAN contains ean (the
// characters of ean are matched as they are: '%' and '_' are no wildcards).
// Empty when none or when ean is empty.
QString EncontraProduto(db::Query& Q_EncontraProduto, const QString& ean);

// The reading side of a label-number dialog: the dialog derives from it,
// gives it its box query and its widgets through the hooks, and calls
// InterpretaCodigoBarras from its reader-packet handler.
class LeitorCodigoBarras {
 public:
  LeitorCodigoBarras(db::Database& banco, const QString& tag);
  virtual ~LeitorCodigoBarras() = default;
  LeitorCodigoBarras(const LeitorCodigoBarras&) = delete;
  LeitorCodigoBarras& operator=(const LeitorCodigoBarras&) = delete;

  db::Query Q_ParametoCodigoBarras;
  db::Query Q_EncontraProduto;

  // The code as read, trimmed by the caller.
  QString DadosEntrada;

  // What a product decode found (reprocess mode of the label screen).
  QString codigo_produto;
  double sequencial_produto = 0;
  QString codigo_almoxarifado;
  int casas = 0;
  double peso = 0;
  rtl::DateTime data_producao;
  QString ano, mes, dia;

  void LocalizaParametros(double campo_chave, const QString& coluna_relacionada);

  // True when a layout exists for a code of that length (the reader-packet
  // handler's gate: a code of another length is ignored silently).
  bool TemLayout(int comprimento);

  // Decodes DadosEntrada and shows the box it names (or, in reprocess mode,
  // the product part of the code). Messages clear DadosEntrada.
  void InterpretaCodigoBarras();

 protected:
  // The company whose IMPRIME_EMPRESA applies.
  virtual rtl::Variant EmpresaCodigoBarras() = 0;
  // Binds numero_caixa (and whatever else the dialog's query needs), opens
  // the dialog's Q_Etiqueta; true when it found the box.
  virtual bool AbreEtiqueta(const QString& numero_caixa) = 0;
  // The label screen's reprocess mode (other dialogs: never).
  virtual bool Reprocessa() { return false; }
  // Box found: number into the entry edit, details, sound, OK enabled.
  virtual void MostraCaixa(const QString& numero_caixa) = 0;
  // Reprocess mode decoded a product: its code shown, OK left disabled.
  virtual void MostraProduto() {}
  // No box: OK disabled (after the message).
  virtual void CaixaInexistente() = 0;
  // The label message form, OK only, modal.
  virtual void Mensagem(const QString& texto) = 0;

 private:
  void DecodificaProduto(const LayoutCodigoBarras& layout);
  void Recusa(const QString& texto);
  db::Database& banco_;
};

}  // namespace peripherals
