#pragma once
// Fixed-format label layouts (KOVAR_VEN.LAYOUT_EXP_REGISTRO / LAYOUT_EXP_CAMPO)
// and the print file senders. TGeraEtiquetaTesteira::ImprimirLayoutEtiqueta
// (defined with these) prints one label with a layout of either format.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "rtl/variant.h"

namespace db {
class Query;
}
namespace printing {
class StationMap;
}

// Shows one message of the senders (text, font size).
using TMostrarMensagemEtiqueta = std::function<void(const QString& texto, int tamanhoFonte)>;

// A field row of a fixed layout, as the field query returns it.
struct TCampoLayout {
  rtl::Variant ordemRegistro;       // r.ordem: the record (output line) of the field
  QString tipo;                     // "V" column, "U" column of hexadecimal UTF-16LE text, else constant
  QString formato;                  // number/date mask
  rtl::Variant tamanho;             // width to pad to
  QString conteudo;                 // column name or constant text
  rtl::Variant eliminaEspacoVazio;  // 1: trim instead of padding
  rtl::Variant fixo;                // r.fixo 1: padded record
};

// The kind of a column of the data query, as its values show it.
enum class TTipoColunaLayout {
  Numero,
  Data,
  Texto,
  Outro,     // any other type: the field adds nothing
  SemValor,  // NULL in every row: the field is NULL
};

// The data query's columns by upper-cased name: the name to write (as the
// print query's alias list names it) and the kind.
struct TColunaLayout {
  QString nome;
  TTipoColunaLayout tipo = TTipoColunaLayout::Texto;
};
using TColunasLayout = QHash<QString, TColunaLayout>;

// The select expression of one field, "" when it adds nothing. Texts of the
// layout become quoted literals, widths and record numbers checked integers,
// column names only names of the data query (quoted identifiers); anything
// else raises rtl::Exception. A "U" field sets impressaoDll.
QString MontarExpressaoCampoLayout(const TCampoLayout& campo, const TColunasLayout& colunas,
                                   bool& impressaoDll);

// The kinds of the open data query's columns; nomes gets its column names in
// order. Reads every row (a column's kind is that of its first value).
TColunasLayout ColunasConsultaLayout(db::Query& dados, QStringList& nomes);
// The data query as the FROM source of the print query, its columns under
// the names the fields use.
QString OrigemConsultaLayout(const QString& sqlDados, const QStringList& nomes);
// The record lines of the print query's current row in the code page: its
// columns grouped by the alias part before the first "_", each group's values
// concatenated, trimmed and ended by CR LF.
QByteArray RegistrosLinhaLayout(const db::Query& impressao, const QString& paginaCodigo);
// rtl::Exception when the station's code page is not on this computer.
void ExigePaginaCodigo(const QString& pagina);

// The print file of a box: "etiqueta_" + the box number (only its letters,
// digits, "-" and "_"), in "KOVAR/" under the user's temporary folder; when
// that name is taken, the current time "DDMMYY_HH_NN_SS" is added (at most
// 11 such names). Created exclusively (never through a link) with mode 0600;
// returns its path, or raises rtl::Exception.
QString CriarArquivoImpressao(const QString& numeroCaixa);
// The folder of the print files, created (0700) when missing; rtl::Exception
// when it is not a real folder of the user.
QString PastaArquivosImpressao();

// Sends a print file (its lines joined, then CR LF) to a printer port: "GENERIC"
// (any case) to the spooler's printer named so, "TSPRN" and "PRN" to the
// default printer, any other name where the station map sends it. True when
// the sending FAILED; every failure but a missing file is shown.
// mapa: the station map as the job read it (nullptr: read now).
bool EnviarArquivoPorta(const QString& arquivo, const QString& porta, const TMostrarMensagemEtiqueta& mostrar,
                        const printing::StationMap* mapa = nullptr);

// The bytes as they are to a printer port: "TSPRN" and "PRN" to the default
// printer, any other name where the station map sends it. True when the
// sending FAILED, after its message.
bool EnviarBytesPorta(const QByteArray& dados, const QString& porta, const TMostrarMensagemEtiqueta& mostrar,
                      const printing::StationMap* mapa = nullptr);

// A raw spooler job with the file on the named printer (empty: the default
// one). 0 on success, else a nonzero error code after its message.
int EnviarArquivoSpooler(const QString& arquivo, const QString& impressora,
                         const TMostrarMensagemEtiqueta& mostrar);
