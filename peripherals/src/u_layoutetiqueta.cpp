/*
 * Prints one label from a stored layout. In the fixed format the data query runs first, to learn
 * its column names and value kinds; each layout field then becomes an SQL expression, and a second
 * query selects those expressions from the first one wrapped as a derived table. The rows go
 * straight to the printer as text when a field is of type U, otherwise into a print file that a
 * port or spooler sender reads back. A first label that fails here has its box undone, while
 * layouts with novoLayout equal to 1 take the ImprimirEtiquetaZPL route instead.
 */
#include "peripherals/u_layoutetiqueta.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiquetazpl.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "peripherals/u_leiturasetiqueta.h"
#include "printing/rawprint.h"
#include "printing/stationmap.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "system/codepage.h"
#include "system/paths.h"

namespace {

const QString kDocumentoSpooler = QStringLiteral("Spooler Document Name");
// Counts the name with the time alone plus the suffixes _1 to _10.
constexpr int kMaxNomesComHorario = 11;
constexpr int kMaxTamanhoCampo = 32767;

// ---- literals of the generated statement ----

// A text as a string literal. Empty is NULL, as the ERP's database reads ''.
QString literal(const QString& texto) {
  if (texto.isEmpty()) return QStringLiteral("NULL");
  if (texto.contains(QChar(0))) throw rtl::Exception(QStringLiteral("Texto inválido no Layout de Etiqueta"));
  QString t = texto;
  // Quotes are doubled before the backslash test, so both literal forms share it: D'AGUA gives
  // 'D''AGUA', and A\B gives E'A\\B'.
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  if (!t.contains(QLatin1Char('\\'))) return QLatin1Char('\'') + t + QLatin1Char('\'');
  // E'' reads backslashes the same way whatever the server's settings.
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QStringLiteral("E'") + t + QLatin1Char('\'');
}

// A quoted name keeps its case and must match exactly, so both the derived table's column list and
// the field expressions have to use the spelling the data query reported.
QString identificador(const QString& nome) {
  QString t = nome;
  t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

// An integer of the layout; nothing when the value is empty.
std::optional<std::int64_t> inteiro(const rtl::Variant& v, const QString& oque) {
  if (v.isEmpty()) return std::nullopt;
  std::int64_t n = 0;
  bool ok = false;
  if (v.isNumeric()) {
    const double d = v.toDouble();
    // Only whole numbers up to 1e9 in size pass: 40 is taken, while 2.5, NaN and infinity end in
    // the exception below.
    ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 1e9;
    n = static_cast<std::int64_t>(d);
  } else if (v.type() == rtl::Variant::Type::Text) {
    ok = rtl::TryStrToInt(v.toString(), n);
  }
  if (!ok)
    throw rtl::Exception(oque + QStringLiteral(" inválido no Layout de Etiqueta: ") + rtl::VarToStr(v));
  return n;
}

// A flag may come as number or text. Text is trimmed first, so " 1 " is on, while 0, 2 and "S" are
// all off.
bool igualUm(const rtl::Variant& v) {
  if (v.isNumeric()) return v.toDouble() == 1;
  return rtl::Trim(rtl::VarToStr(v)) == QLatin1String("1");
}

// Decimal comma and point as group separator (the masks' D and G), whatever
// the server's locale: D and G become "." and ",", and the result swaps them.
QString numeroComMascara(const QString& coluna, const QString& formato) {
  bool nls = false;
  QString mascara;
  bool aspas = false;
  for (QChar c : formato) {
    // D and G inside double quotes are fixed text of the mask and stay letters.
    if (c == QLatin1Char('"')) aspas = !aspas;
    if (!aspas && (c == QLatin1Char('D') || c == QLatin1Char('d'))) {
      mascara += QLatin1Char('.');
      nls = true;
    } else if (!aspas && (c == QLatin1Char('G') || c == QLatin1Char('g'))) {
      mascara += QLatin1Char(',');
      nls = true;
    } else {
      mascara += c;
    }
  }
  const QString toChar =
      QStringLiteral("TO_CHAR(") + coluna + QStringLiteral(", ") + literal(mascara) + QLatin1Char(')');
  if (!nls) return toChar;
  // TRANSLATE swaps both characters in one pass; two successive replacements would merge them.
  // With the mask FM999G990D00 the server formats 1234.5 as 1,234.50 and the swap gives 1.234,50.
  // A mask without D or G has returned above, so its own points stay points.
  return QStringLiteral("TRANSLATE(") + toChar + QStringLiteral(", '.,', ',.')");
}

// ---- print files ----

QString somenteSeguros(const QString& texto) {
  // Drops everything but ASCII letters, digits, hyphen and underscore, so a box number cannot
  // bring a slash into the path. Different numbers may end up equal, as 12/3 and 123 do;
  // criarExclusivo copes with a name already taken.
  QString r;
  for (QChar c : texto) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_')
      r += c;
  }
  return r;
}

// Whoever receives this owns fd and has to close it.
struct ArquivoAberto {
  QString caminho;
  int fd = -1;
};

// Creates the file and returns it still open. O_EXCL makes the check for an existing name and the
// creation a single step, so two processes can't get the same file; mode 0600 leaves it to the
// current user.
ArquivoAberto criarExclusivo(const QString& numeroCaixa) {
  const QString base = PastaArquivosImpressao() + QStringLiteral("etiqueta_") + somenteSeguros(numeroCaixa);
  auto tentar = [](const QString& caminho) {
    return ::open(caminho.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
  };
  int fd = tentar(base);
  if (fd >= 0) return {base, fd};
  // Only a name already in use is worth another try. Any other error, such as a denied permission,
  // would hit the next name as well.
  if (errno != EEXIST && errno != ELOOP)
    throw rtl::Exception(QStringLiteral("Problemas ao criar o arquivo de impressão \"") + base +
                         QStringLiteral("\"!"));
  // A leftover file keeps its name: this label gets one with the time.
  const QString horario = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
  // The time is taken once, so only the suffix changes: etiqueta_123 plus the time, then the same
  // with _1, and so on up to _10.
  for (int i = 0; i < kMaxNomesComHorario; ++i) {
    const QString caminho = base + horario + (i == 0 ? QString() : QStringLiteral("_") + QString::number(i));
    fd = tentar(caminho);
    if (fd >= 0) return {caminho, fd};
    if (errno != EEXIST && errno != ELOOP) break;
  }
  throw rtl::Exception(QStringLiteral("Problemas ao criar o arquivo de impressão \"") + base +
                       QStringLiteral("\"!"));
}

// write may take only part of the data, so feito marks where the next call goes on. Empty data
// succeeds without a call.
bool escreverTudo(int fd, const QByteArray& dados) {
  qsizetype feito = 0;
  while (feito < dados.size()) {
    const ssize_t n = ::write(fd, dados.constData() + feito, size_t(dados.size() - feito));
    // A signal arrived before anything was written, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too; otherwise a descriptor that takes nothing would keep the loop
    // running forever.
    if (n <= 0) return false;
    feito += n;
  }
  return true;
}

// SemArquivo is kept apart from Abrir because EnviarArquivoPorta fails silently on a missing file
// but shows a message when an existing one can't be opened.
enum class Leitura { Ok, SemArquivo, Abrir, Ler };

// Appends to dados without clearing it, and after a read error leaves there what had already
// arrived. codigo is written only on failure, so the caller has to set its starting value.
Leitura lerArquivo(const QString& arquivo, QByteArray& dados, int* codigo = nullptr) {
  const int fd = ::open(arquivo.toLocal8Bit().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (codigo) *codigo = errno;
    return errno == ENOENT ? Leitura::SemArquivo : Leitura::Abrir;
  }
  char buf[8192];
  Leitura r = Leitura::Ok;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (codigo) *codigo = errno;
      r = Leitura::Ler;
      break;
    }
    if (n == 0) break;
    dados.append(buf, qsizetype(n));
  }
  ::close(fd);
  return r;
}

void apagarArquivo(const QString& arquivo) {
  // An empty path means no file was created. The result of unlink is ignored, so a file already
  // gone is no error.
  if (!arquivo.isEmpty()) ::unlink(arquivo.toLocal8Bit().constData());
}

// ---- the data query's parameters ----

bool naoVinculado(const QString& nome) {
  static const QStringList fora = {QStringLiteral("DATA"), QStringLiteral("RASTREABILIDADE"),
                                   QStringLiteral("ID_TABELA_PCP"), QStringLiteral("ID_ITEM_TABELA_PCP")};
  return fora.contains(nome.toUpper());
}

// The part before the first underscore: X1_2 and X1 both belong to X1, and a name without an
// underscore is its own group.
QString grupoDaColuna(const QString& nome) { return nome.section(QLatin1Char('_'), 0, 0); }

}  // namespace

// ---- the data query and the print query ----

TColunasLayout ColunasConsultaLayout(db::Query& dados, QStringList& nomes) {
  // The kind of each column: the type of its first value that is not NULL.
  TColunasLayout colunas;
  const int n = dados.FieldCount();
  std::vector<TTipoColunaLayout> tipos(size_t(n), TTipoColunaLayout::SemValor);
  // Walks the whole result and leaves the cursor at its end. ImprimirLayoutEtiqueta needs only the
  // query's parameters afterwards, not its rows.
  for (dados.First(); !dados.Eof(); dados.Next()) {
    for (int i = 0; i < n; ++i) {
      if (tipos[size_t(i)] != TTipoColunaLayout::SemValor) continue;
      const rtl::Variant v = dados.Fields(i).AsVariant();
      using T = rtl::Variant::Type;
      switch (v.type()) {
        case T::Integer:
        case T::Float:
          tipos[size_t(i)] = TTipoColunaLayout::Numero;
          break;
        case T::Date:
          tipos[size_t(i)] = TTipoColunaLayout::Data;
          break;
        case T::Text:
          tipos[size_t(i)] = TTipoColunaLayout::Texto;
          break;
        case T::Boolean:
          // Known but not printable: MontarExpressaoCampoLayout returns an empty expression for
          // this kind and the field is left out.
          tipos[size_t(i)] = TTipoColunaLayout::Outro;
          break;
        default:
          // NULL settles nothing, so a later row may still decide: NULL followed by 5 makes the
          // column Numero.
          break;
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    const QString nome = dados.fieldName(i);
    nomes << nome;
    // nomes takes every column, repeated names included, because the derived table renames by
    // position. The map keeps only the first of names that are equal apart from case.
    if (!colunas.contains(nome.toUpper()))
      colunas.insert(nome.toUpper(), TColunaLayout{nome, tipos[size_t(i)]});
  }
  return colunas;
}

QString OrigemConsultaLayout(const QString& sqlDados, const QStringList& nomes) {
  // The data query's columns keep the names the fields use.
  QStringList apelidos;
  for (const QString& n : nomes) apelidos << identificador(n);
  // The line break before the parenthesis keeps a trailing -- comment in the data query from
  // swallowing it. For columns A and B the result ends in ) D("A", "B"), so nomes must hold one
  // name per column, in the query's order.
  return QStringLiteral("(") + sqlDados + QStringLiteral("\n) D(") + apelidos.join(QStringLiteral(", ")) +
         QLatin1Char(')');
}

// Turns the current row into print lines, one for each run of neighbouring columns of the same
// group. With AB and CD under X1 and EF under X2 the result is ABCD and EF, each ended by CR LF.
// The query needs at least one column, as the first name is read before the loop.
QByteArray RegistrosLinhaLayout(const db::Query& impressao, const QString& paginaCodigo) {
  const auto gravar = [&paginaCodigo](const QString& linha) {
    // The trim acts on the joined line, not on each field, so the padding that RPAD puts between
    // two fields survives and only the outer blanks go.
    return sys::encodeCodePage(rtl::Trim(linha), paginaCodigo) + "\r\n";
  };
  QByteArray saida;
  QString linha;
  QString grupo = grupoDaColuna(impressao.fieldName(0));
  for (int c = 0; c < impressao.FieldCount(); ++c) {
    const QString g = grupoDaColuna(impressao.fieldName(c));
    // Only the previous column counts: the order X1, X2, X1 gives three lines, not two.
    if (g != grupo) {
      saida += gravar(linha);
      linha.clear();
      grupo = g;
    }
    linha += impressao.Fields(c).AsString();
  }
  // No change of group follows the last one, so its line is written here.
  return saida + gravar(linha);
}

// Called before any row is encoded, so an unknown code page fails the label with a message that
// names it.
void ExigePaginaCodigo(const QString& pagina) {
  if (!sys::isCodePage(pagina))
    throw rtl::Exception(QStringLiteral("Página de código \"") + pagina +
                         QStringLiteral("\" da estação não existe neste computador!"));
}

// ---- field expressions ----

QString MontarExpressaoCampoLayout(const TCampoLayout& campo, const TColunasLayout& colunas,
                                   bool& impressaoDll) {
  // Padding needs fixo without elimina; when both flags are set, trimming wins and the length goes
  // unused.
  const bool fixo = igualUm(campo.fixo);
  const bool elimina = igualUm(campo.eliminaEspacoVazio);
  const std::optional<std::int64_t> ordem = inteiro(campo.ordemRegistro, QStringLiteral("Registro"));
  // The number becomes part of the alias, and X-1 would not be a valid unquoted name.
  if (ordem && *ordem < 0) throw rtl::Exception(QStringLiteral("Registro inválido no Layout de Etiqueta"));
  const std::optional<std::int64_t> tamanho = inteiro(campo.tamanho, QStringLiteral("Tamanho"));
  if (tamanho && (*tamanho < 0 || *tamanho > kMaxTamanhoCampo))
    throw rtl::Exception(QStringLiteral("Tamanho inválido no Layout de Etiqueta: ") +
                         QString::number(*tamanho));
  // Only the padded forms use the length. When it is missing, RPAD receives NULL and the whole
  // field comes out NULL.
  const QString T = tamanho ? QString::number(*tamanho) : QStringLiteral("NULL");
  const QString O = ordem ? QString::number(*ordem) : QString();
  const QString tipo = rtl::Trim(campo.tipo);
  // Every other type is a constant. Content ABC, fixed, with length 5 and order 2, becomes
  // RPAD('ABC', 5) AS X2.
  const bool coluna = tipo == QLatin1String("V") || tipo == QLatin1String("U");

  // RPAD(x, T) / TRIM(x) / x: constants and text columns.
  auto formas = [&](const QString& x) {
    if (fixo && !elimina) return QStringLiteral("RPAD(") + x + QStringLiteral(", ") + T + QLatin1Char(')');
    if (elimina) return QStringLiteral("TRIM(") + x + QLatin1Char(')');
    return x;
  };

  if (!coluna) {
    const QString c = literal(campo.conteudo);
    return formas(c) + QStringLiteral(" AS X") + O;
  }
  const QString S = tipo == QLatin1String("U") ? QStringLiteral("UNICODE") : QString();
  // Only ever raised here, so a single U field moves the whole label to the direct text route; the
  // caller lowers it beforehand. The suffix in the alias later tells the print loop which columns
  // hold hexadecimal text.
  if (!S.isEmpty()) impressaoDll = true;
  // The search ignores case, but the expression uses the spelling stored in the map, since the
  // quoted name has to match the derived table's column.
  const auto achada = colunas.constFind(rtl::Trim(campo.conteudo).toUpper());
  if (achada == colunas.constEnd())
    throw rtl::Exception(QStringLiteral("Coluna (") + campo.conteudo +
                         QStringLiteral(") do Layout de Etiqueta não existe no Comando SQL"));
  const QString c = identificador(achada->nome);
  const QString alias = QStringLiteral(" AS X") + O + S;
  switch (achada->tipo) {
    case TTipoColunaLayout::Numero: {
      // TO_CHAR puts blanks before a number, which is why the padded form trims first: 5 with mask
      // 990 and length 6 comes as three blanks and a 5, and ends as a 5 followed by five blanks.
      const QString n = numeroComMascara(c, campo.formato);
      // Fixed and not trimmed: the value is trimmed before padding;
      // not fixed and trimmed: "TRIM( " as the table has it.
      if (fixo && !elimina)
        return QStringLiteral("RPAD(TRIM(") + n + QStringLiteral("), ") + T + QLatin1Char(')') + alias;
      if (elimina)
        return (fixo ? QStringLiteral("TRIM(") : QStringLiteral("TRIM( ")) + n + QLatin1Char(')') + alias;
      return n + alias;
    }
    case TTipoColunaLayout::Data: {
      // The date mask goes to the server unchanged; D and G are replaced only in number masks.
      const QString d =
          QStringLiteral("TO_CHAR(") + c + QStringLiteral(" , ") + literal(campo.formato) + QLatin1Char(')');
      if (fixo && !elimina)
        return QStringLiteral("RPAD(") + d + QStringLiteral(", ") + T + QLatin1Char(')') + alias;
      if (elimina)
        return (fixo ? QStringLiteral("TRIM(") : QStringLiteral("TRIM( ")) + d + QLatin1Char(')') + alias;
      return d + alias;
    }
    case TTipoColunaLayout::Texto:
      return formas(c) + alias;
    case TTipoColunaLayout::SemValor:
      // NULL in every row: every form of the table gives NULL.
      return QStringLiteral("NULL") + alias;
    case TTipoColunaLayout::Outro:
      break;
  }
  // Reached only for Outro. The caller skips an empty expression without adding a comma.
  return QString();
}

// ---- print files ----

QString PastaArquivosImpressao() {
  const QString temp = sys::temporaryFolder();
  if (temp.isEmpty()) throw rtl::Exception(QStringLiteral("Pasta temporária não localizada!"));
  const QString pasta = temp + QStringLiteral("KOVAR");
  const QByteArray local = pasta.toLocal8Bit();
  // A folder left by an earlier label is fine here; the check that follows decides whether it can
  // be used.
  if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
    throw rtl::Exception(QStringLiteral("Problemas ao criar a pasta \"") + pasta + QStringLiteral("\"!"));
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link with this name is refused, as is a folder
  // owned by another user.
  if (::lstat(local.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    throw rtl::Exception(QStringLiteral("A pasta \"") + pasta +
                         QStringLiteral("\" não é uma pasta do usuário!"));
  return pasta + QLatin1Char('/');
}

QString CriarArquivoImpressao(const QString& numeroCaixa) {
  // Leaves an empty file that reserves the name; writing to it and deleting it are up to the
  // caller.
  const ArquivoAberto a = criarExclusivo(numeroCaixa);
  ::close(a.fd);
  return a.caminho;
}

// ---- senders ----

bool EnviarArquivoPorta(const QString& arquivo, const QString& porta, const TMostrarMensagemEtiqueta& mostrar,
                        const printing::StationMap* mapa) {
  // The result is true on failure, the opposite of ImprimirLayoutEtiqueta, so callers have to
  // negate it.
  bool falhou = false;
  QByteArray dados;
  const QString entreAspas = QLatin1Char('"') + arquivo + QStringLiteral("\"!");
  switch (lerArquivo(arquivo, dados)) {
    case Leitura::SemArquivo:
      return true;
    case Leitura::Abrir:
      mostrar(QStringLiteral("Problemas ao acessar o arquivo de impressão ") + entreAspas, 20);
      falhou = true;
      break;
    case Leitura::Ler:
      mostrar(QStringLiteral("Problemas ao ler o arquivo de impressão ") + entreAspas, 20);
      falhou = true;
      break;
    case Leitura::Ok:
      break;
  }
  // The lines joined: the file is in the station's code page, and so is
  // what goes to a port.
  dados.replace("\r", "");
  dados.replace("\n", "");
  // With nothing to send, the result depends on the read alone: an empty file counts as sent, a
  // failed read does not.
  if (dados.isEmpty()) return falhou;

  std::optional<printing::StationMap> lido;
  // Without a map from the caller one is loaded into lido, and mapa then points inside it, so lido
  // has to live as long as mapa is used.
  if (!mapa) mapa = &lido.emplace(printing::StationMap::load());
  if (porta.toUpper() == QLatin1String("GENERIC")) {
    // The spooler route reports nothing; a job it lost is still a failed send.
    const QString texto = sys::decodeCodePage(dados, mapa->printCodePage());
    return !ImprimirSpoolerRAW(porta, texto) || falhou;
  }
  // Lines AB and CD arrive as ABCD with one CR LF at the end. A failed read stays in the result
  // even if this send succeeds.
  return EnviarBytesPorta(dados + "\r\n", porta, mostrar, mapa) || falhou;
}

// Returns true on failure, like EnviarArquivoPorta, having shown a message for the stage that
// failed.
bool EnviarBytesPorta(const QByteArray& dados, const QString& porta, const TMostrarMensagemEtiqueta& mostrar,
                      const printing::StationMap* mapa) {
  const QString abrir =
      QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !");
  std::optional<printing::StationMap> lido;
  if (!mapa) mapa = &lido.emplace(printing::StationMap::load());
  std::optional<printing::PortTarget> destino;
  // These two names are compared with their case, unlike GENERIC above, and skip the station map.
  if (porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN")) {
    // The station's default printer.
    destino = printing::PortTarget{printing::PortTarget::Kind::Cups, {}, {}, 0, {}};
  } else {
    destino = printing::resolvePrinterPort(porta, *mapa);
  }
  if (!destino) {
    // A port that can't be resolved gives the same message as one that fails to open.
    mostrar(abrir, 20);
    return true;
  }
  const printing::SendResult r = printing::sendRaw(*destino, dados, kDocumentoSpooler);
  switch (r.stage) {
    case printing::SendResult::Stage::Ok:
      return false;
    case printing::SendResult::Stage::Open:
      mostrar(abrir, 20);
      break;
    case printing::SendResult::Stage::Write:
      mostrar(QStringLiteral("Problemas ao enviar dados para a impressora !"), 20);
      break;
    case printing::SendResult::Stage::Close:
      mostrar(QStringLiteral("Problemas ao fechar a conexão com a impressora !"), 20);
      break;
  }
  return true;
}

// Zero means the job was queued; other results are error codes, which the messages about the
// transfer also show.
int EnviarArquivoSpooler(const QString& arquivo, const QString& impressora,
                         const TMostrarMensagemEtiqueta& mostrar) {
  // One connection to the spooler for the whole job, every call bounded.
  printing::Spooler spooler;
  int codigo = 0;
  const std::optional<QString> fila = spooler.queue(impressora, &codigo);
  if (!fila) {
    mostrar(QStringLiteral(
                "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
                "impressão diretamente para porta da Impressora selecionando por exemplo a porta "
                "\"LPT1\"!"),
            9);
    return codigo;
  }
  const QString tecnico = QStringLiteral("\r\rCódigo Técnico do Erro => ");
  const QString transferir =
      QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!");
  QByteArray dados;
  // The bytes go to the queue as they were written, line breaks included, unlike on the port
  // route.
  if (lerArquivo(arquivo, dados, &codigo) != Leitura::Ok) {
    // A failed read must not return 0, which the caller takes for success.
    if (codigo == 0) codigo = EIO;
    mostrar(transferir + tecnico + QString::number(codigo), 9);
    return codigo;
  }
  const printing::SendResult r = spooler.rawJob(*fila, kDocumentoSpooler, dados);
  switch (r.stage) {
    case printing::SendResult::Stage::Ok:
      return 0;
    case printing::SendResult::Stage::Open:
      mostrar(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!") + tecnico +
                  QString::number(r.code),
              9);
      break;
    case printing::SendResult::Stage::Write:
      mostrar(transferir + tecnico + QString::number(r.code), 9);
      break;
    case printing::SendResult::Stage::Close:
      mostrar(QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!") + tecnico +
                  QString::number(r.code),
              9);
      break;
  }
  return r.code;
}

// ---- one label with one layout ----

namespace {

// The box a label is printed for: the one the job recorded, else the stock
// box the request names.
rtl::Variant CaixaDaEtiqueta(const TEtiqueta& e) {
  if (e.geraLoteEntrada) return e.idLoteEntradaGerado;
  // An empty or zero id means there is no box, and null says so to the marking calls.
  if (e.idLoteEntrada.isEmpty() || e.idLoteEntrada.toDouble() == 0) return rtl::Variant::null();
  return e.idLoteEntrada;
}

}  // namespace

// Returns whether the label went out. Most failures while building the fixed format end as a
// message, an undo and false, but an unknown database name or a failed undo leaves as an
// exception.
bool TGeraEtiquetaTesteira::ImprimirLayoutEtiqueta(bool secundario) {
  const TEtiqueta& e = etiqueta;
  double idLayout = e.idLayoutImpressao;
  if (secundario) {
    // Having no second layout is a success with nothing to do, and etiquetaImpressa keeps the
    // first label's value. A fraction such as 0.7 counts as none.
    if (std::trunc(e.idLayoutImpressaoSecundaria) <= 0) return true;
    idLayout = e.idLayoutImpressaoSecundaria;
  }
  // The second label comes only after the first went out: when it fails,
  // its box stays (with the first label on it), as after a new-format
  // failure.
  const auto desfazerCaixa = [this, secundario](const QString& motivo) {
    if (!secundario) DesfazerEtiqueta(motivo);
  };
  const QString id = rtl::FloatToStr(idLayout);
  db::Database* banco = FindDatabase(dataBaseNameThread);
  if (!banco)
    throw db::EDatabaseError(QStringLiteral("Database ") + dataBaseNameThread + QStringLiteral(" not found"));

  // The layout (and below its fields) as the job read it for its first label.
  TLeiturasEtiqueta& lidas = Leituras();
  const TLayoutEtiqueta& layout = lidas.Layout(idLayout);
  if (!layout.existe) {
    // The label fails like any other print failure: the box goes back and
    // the job carries on, instead of ending with the box recorded unprinted.
    const QString texto =
        QStringLiteral("Verifique a existência do Layout Informado(") + id + QStringLiteral(")!");
    Mensagem(texto, 20);
    desfazerCaixa(QStringLiteral("03-") + texto);
    etiquetaImpressa = false;
    return false;
  }
  const QString sqlLayout = layout.sql;

  if (layout.novoLayout == 1) {
    bool impressa = false;
    try {
      TParametrosEtiquetaList lista;
      MontarParametrosEtiqueta(lista, e, sqlLayout, quantidadeEtiquetasInternas, &lidas);
      // The box goes along with the call because this branch returns before the
      // MarcaEtiquetaImpressa call further down.
      impressa = ImprimirEtiquetaZPL(lista, e.portaImpressora, e.sqlFixaImpressao, QString(), idLayout, lidas,
                                     CaixaDaEtiqueta(e));
    } catch (...) {
      Mensagem(rtl::exceptionMessage(std::current_exception()), 20);
      impressa = false;
    }
    etiquetaImpressa = impressa;
    return impressa;
  }

  // ---- fixed format ----
  bool impressa = false;
  bool desfeita = false;
  QString arquivo;
  // Holds a reference, so it sees the path assigned later and deletes the file on every way out,
  // exceptions included. It must be declared after arquivo in order to be destroyed before it.
  struct Apagar {
    const QString& arquivo;
    ~Apagar() { apagarArquivo(arquivo); }
  } apagar{arquivo};
  // Field expressions only ever raise this flag, so it has to be lowered before they are built.
  Impressaodll = false;
  // A failure of the undo itself ends the whole job: it is never taken for
  // a failure of this label.
  bool desfazendo = false;
  const auto desfazer = [&](const QString& motivo) {
    desfeita = true;
    // Lowered again only if the undo returns. When the undo throws, the flag stays up and the
    // catch block below passes the exception on.
    desfazendo = true;
    desfazerCaixa(motivo);
    desfazendo = false;
  };
  std::unique_ptr<db::Query> dados;
  std::unique_ptr<db::Query> impressao;
  try {
    ArquivoAberto aberto = criarExclusivo(e.numeroCaixa);
    arquivo = aberto.caminho;
    // Closes the descriptor when an exception leaves the block; -1 marks it as no longer owned.
    struct Fd {
      int fd;
      ~Fd() {
        if (fd >= 0) ::close(fd);
      }
    } fd{aberto.fd};

    // Only an explicit zero makes a layout inactive; an empty value counts as active. The
    // exception leads to the catch block, which undoes the box.
    if (!layout.ativo.isEmpty() && layout.ativo.toDouble() == 0) {
      const QString texto = QStringLiteral("O Layout Informado(") + id +
                            QStringLiteral(") encontra-se inativo! Por favor, verifique!");
      Mensagem(texto, 20);
      throw rtl::Exception(texto);
    }

    // A label's own SQL, when not blank, replaces the layout's query, while the layout's fields
    // still apply to its columns.
    const QString sqlDados =
        rtl::Trim(e.sqlFixaImpressao).isEmpty() ? sqlLayout : rtl::Trim(e.sqlFixaImpressao);
    dados = std::make_unique<db::Query>(*banco);
    dados->setSQL(sqlDados);
    TParametrosEtiquetaList lista;
    MontarParametrosEtiqueta(lista, e, sqlDados, quantidadeEtiquetasInternas, &lidas);
    for (int i = 0; i < dados->paramCount(); ++i) {
      db::Param& p = dados->Params(i);
      if (naoVinculado(p.name())) continue;
      TParametrosEtiqueta* item = lista.GetParam(p.name());
      // A parameter the list doesn't know stays as the query has it.
      if (!item) continue;
      // Works on a copy, so the company code filled in below doesn't alter the list.
      TParametrosEtiqueta valor = *item;
      const QString nome = valor.nome.toUpper();
      if ((nome == QLatin1String("CODIGO_EMPRESA") || nome == QLatin1String("EMPRESA")) &&
          valor.valor.isEmpty())
        valor.valor = e.codigoEmpresa;
      VincularParametroEtiqueta(p, valor);
    }
    dados->Open();
    QStringList nomes;
    const TColunasLayout colunas = ColunasConsultaLayout(*dados, nomes);

    QString lista_select;
    for (const TCampoLayout& campo : lidas.CamposLayout(idLayout)) {
      const QString expressao = MontarExpressaoCampoLayout(campo, colunas, Impressaodll);
      // An empty expression is a column of kind Outro; skipping it before the separator is added
      // keeps the select list well formed.
      if (rtl::Trim(expressao).isEmpty()) continue;
      lista_select += lista_select.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", \n");
      lista_select += expressao;
    }

    const QString origem = OrigemConsultaLayout(sqlDados, nomes);
    impressao = std::make_unique<db::Query>(*banco);
    // Even without a usable field the query returns one row per data row, so the end test below
    // still tells whether the data query found anything.
    impressao->setSQL(lista_select.isEmpty() ? QStringLiteral("SELECT NULL LINHA FROM ") + origem
                                             : lista_select + QStringLiteral("   FROM ") + origem);
    // The data query is embedded in this one and brings its parameters with it. Copying the values
    // already bound gives both runs the same input.
    for (int i = 0; i < impressao->paramCount(); ++i) {
      db::Param& p = impressao->Params(i);
      if (db::Param* original = dados->FindParam(p.name())) p.setValue(original->value());
    }
    impressao->Open();

    // No data means no label: the box is undone, and desfeita keeps the empty file from being sent
    // below. The message lists each parameter with its value.
    if (impressao->Eof()) {
      QString texto = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + id +
                      QStringLiteral(") ! Parametros: ");
      const int n = dados->paramCount();
      for (int i = 0; i < n; ++i)
        texto += dados->Params(i).name() + QStringLiteral(" = ") + rtl::VarToStr(dados->Params(i).value()) +
                 QLatin1Char('\r');
      texto += QStringLiteral("Total parametros: ") + QString::number(n);
      desfazer(QStringLiteral("02-") + texto);
      Mensagem(texto, 20);
      impressa = false;
    } else if (Impressaodll) {
      QString texto;
      // All values of all rows are joined without separators; only columns whose alias carries
      // UNICODE are decoded from hexadecimal.
      for (; !impressao->Eof(); impressao->Next())
        for (int c = 0; c < impressao->FieldCount(); ++c) {
          const QString valor = impressao->Fields(c).AsString();
          texto += impressao->fieldName(c).contains(QLatin1String("UNICODE"), Qt::CaseInsensitive)
                       ? HexParaTexto(valor.toLatin1())
                       : valor;
        }
      impressa = true;
      try {
        EnviarTextoImpressora(texto, e.portaImpressora, true, &lidas.MapaEstacao());
      } catch (...) {
        // Not sent: the box goes back like a print file that was not sent.
        Mensagem(rtl::exceptionMessage(std::current_exception()), 20);
        // If this undo throws, the exception reaches the outer catch block with desfazendo still
        // set and is passed on.
        desfazer(QStringLiteral("04-Falha na impressão"));
        impressa = false;
      }
    } else {
      const QString pagina = lidas.MapaEstacao().printCodePage();
      ExigePaginaCodigo(pagina);
      QByteArray saida;
      for (; !impressao->Eof(); impressao->Next()) saida += RegistrosLinhaLayout(*impressao, pagina);
      if (!escreverTudo(fd.fd, saida) || ::close(fd.fd) != 0) {
        fd.fd = -1;
        throw rtl::Exception(QStringLiteral("Problemas ao gravar o arquivo de impressão \"") + arquivo +
                             QStringLiteral("\"!"));
      }
      // Already closed, so the destructor must not close the number again: it may by then belong
      // to another file.
      fd.fd = -1;
      impressa = true;
    }
  } catch (...) {
    if (desfazendo) throw;
    const QString erro = rtl::exceptionMessage(std::current_exception());
    const QString texto = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r") +
                          layout.idLayoutExp + QStringLiteral(" - ") + layout.descricao +
                          QStringLiteral("!\r\r") + erro;
    Mensagem(texto, 9);
    // The box may have been undone before the exception, for instance when showing the message
    // about missing rows fails; it must not be undone twice.
    if (!desfeita) desfazer(QStringLiteral("03-") + texto);
    impressa = false;
  }

  // Both queries are released before the box is marked and the file is sent.
  impressao.reset();
  dados.reset();
  // The box counts as printed from here: only this session, should the file
  // not go out below, takes it back.
  if (idLayout != 0)
    MarcaEtiquetaImpressa(dataBaseNameThread, idLayout, desfeita ? rtl::Variant::null() : CaixaDaEtiqueta(e),
                          !Impressaodll);
  if (!Impressaodll && !desfeita) {
    auto mostrar = [this](const QString& texto, int fonte) { Mensagem(texto, fonte); };
    // The two senders report in opposite ways: 0 from the spooler and false from the port both
    // mean success.
    impressa = e.usaSpoolImpressora
                   ? EnviarArquivoSpooler(arquivo, QString(), mostrar) == 0
                   : !EnviarArquivoPorta(arquivo, e.portaImpressora, mostrar, &lidas.MapaEstacao());
    // The try block is over, so the undo is called directly and an exception from it leaves the
    // method.
    if (!impressa) desfazerCaixa(QStringLiteral("04-Falha na impressão"));
  }
  // The carcass counts as printed only once its label went out.
  if (impressa && e.setaImpressaoClassificacaoFinalRastreabilidade && !rtl::Trim(e.cracha).isEmpty())
    MarcarRegistroAbateImpresso();
  Impressaodll = false;
  etiquetaImpressa = impressa;
  return impressa;
}
