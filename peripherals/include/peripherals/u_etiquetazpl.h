#pragma once
// U_EtiquetaZPL: labels of the new layout format. A layout
// (KOVAR_VEN.LAYOUT_EXP, NOVO_LAYOUT = 1) holds a data query and a ZPL
// template per printer resolution; each row of the query fills the template
// ("<<COLUMN>>", "<<UNICODE COLUMN>>") and is sent to the printer port.
// Also the direct text sender of the new format, the raw spooler writer and
// the traced-reception balance.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "rtl/variant.h"

struct TEtiqueta;
class TLeiturasEtiqueta;
namespace db {
class Param;
class Query;
}
namespace printing {
class StationMap;
}

// Field-type codes of the database layer used by the layout parameters.
enum TFieldType { ftUnknown = 0, ftString = 1, ftInteger = 3, ftFloat = 6, ftDateTime = 11 };

struct TParametrosEtiqueta {
  QString nome;
  rtl::Variant valor;
  int tipoDados = ftUnknown;
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// Owns its items: they go with the list.
class TParametrosEtiquetaList {
 public:
  TParametrosEtiquetaList() = default;
  TParametrosEtiquetaList(const TParametrosEtiquetaList&) = delete;
  TParametrosEtiquetaList& operator=(const TParametrosEtiquetaList&) = delete;

  int Add(PParametrosEtiqueta item);  // takes the item over (made with new)
  int Add(const QString& nome, int tipoDados, const rtl::Variant& valor);
  PParametrosEtiqueta Get(int index) const;
  int Count() const { return int(items_.size()); }
  // The first item whose name equals the name, both upper-cased; nullptr.
  PParametrosEtiqueta GetParam(const QString& nome) const;

 private:
  std::vector<std::unique_ptr<TParametrosEtiqueta>> items_;
};

struct TRastreioOrigem {
  double idOrdemRecebimento = 0;
  rtl::DateTime dataRecebimento;
  double idRastreioOrigem = 0;
  double pesoRecepcionado = 0;
  double pesoProduzido = 0;
  double saldoProduzir = 0;
  QString unidadeMedida;
};

// The standard layout parameters that occur as bind parameters in sql, in
// the order of the standard table, with their values from the request.
// Internal-label variant (etq.etiquetaInterna): also the internal-label count,
// the product as EMPRESA, the barcode and the extra parameters.
// lidas: the job's record of what it read once (nullptr: read now).
void MontarParametrosEtiqueta(TParametrosEtiquetaList& lista, const TEtiqueta& etq, const QString& sql,
                              int quantidadeEtiquetasInternas = 0, TLeiturasEtiqueta* lidas = nullptr);

// The value of a list item into a bind parameter of the type the item names
// (an empty value binds NULL). A type outside the four, or a text that is no
// number or date of that type, raises rtl::Exception ("Atenção Problemas no
// parâmetro ..."). Both layout formats bind their data query with it.
void VincularParametroEtiqueta(db::Param& p, const TParametrosEtiqueta& item);

// Prints one label per row of the layout's data query (or of sqlFixa when
// not empty). True when every row was sent; every failure raises
// rtl::Exception with the operator's message. A query without rows, and a
// resolution without a template, print nothing and fail as well.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& lista, const QString& porta, const QString& sqlFixa,
                         const QString& resolucao, double idLayout);
// The same within a job: the layout, the resolution and the station map as
// the job read them; caixa, the job's box, counts as printed with the mark
// of the layout's use after its label was sent.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& lista, const QString& porta, const QString& sqlFixa,
                         const QString& resolucao, double idLayout, TLeiturasEtiqueta& lidas,
                         const rtl::Variant& caixa = rtl::Variant::null());

// The layout's use (MarcaUsoLayoutExp) and, in the same statement, the box
// (when not empty) counted as printed; antesDoEnvio: the mark comes before
// the print file is sent, so the session may still take the box back when
// the send fails.
void MarcaEtiquetaImpressa(const QString& banco, double idLayout, const rtl::Variant& caixa,
                           bool antesDoEnvio);

// Sends one text (UTF-8, then CR LF) to a printer port: "GENERIC" (any case)
// to the spooler's first printer named so, "TSPRN" to the default printer,
// any other name only where the station map sends it ("PRN" unmapped: the
// default printer). A blank text sends nothing. Failure raises
// "Problemas ao abrir conexão com a porta " + porta + " da impressora !".
// mapa: the station map as the job read it (nullptr: read now).
void EnviarTextoImpressora(const QString& texto, const QString& porta, bool unicode,
                           const printing::StationMap* mapa = nullptr);

// A raw spooler job on the first printer whose name contains the name (any
// case), else the default printer. Never raises; false when nothing was
// queued.
bool ImprimirSpoolerRAW(const QString& impressora, const QString& texto);

// Balance of one traced reception item; all zero or empty without a row.
void ConsultarSaldoRecepcaoRastreada(TRastreioOrigem& rastreio, double idItemRastreado);

// The station's printer resolution: "1" (203 dpi), "2" (300 dpi), "3" (600
// dpi); "1" when the station has no row.
// empresa: the current company when the caller has it (empty: read now).
QString ResolucaoImpressoraEstacao(const rtl::Variant& empresa = rtl::Variant());
// The same in two steps (the query, then its value), for a batch.
std::unique_ptr<db::Query> ConsultaResolucaoImpressoraEstacao(const rtl::Variant& empresa);
QString ValorResolucaoImpressoraEstacao(db::Query& q);

// Fills a template from one row: "<<name>>" and "<<UNICODE name>>" are found
// by exact (case-sensitive) name, then replaced wherever they occur in any
// case. unicode is set when a Unicode placeholder was filled.
QString PreencherLayoutEtiqueta(const QString& layout, const QStringList& colunas, const QStringList& valores,
                                bool& unicode);
