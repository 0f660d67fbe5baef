#include "frame/u_kovar.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>

#include "controles.h"
#include "db/database.h"
#include "frame/datamodule_library.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "system/environment.h"

namespace {

// A query of its own on the shared database, freed on every path.
std::unique_ptr<db::Query> novaQuery(db::Database& banco = BancoDaBiblioteca()) {
  return std::make_unique<db::Query>(banco);
}

}  // namespace

db::Database& BancoDaBiblioteca() {
  if (!DataModule_Library) throw rtl::Exception(QStringLiteral("Database Data_Base not found"));
  return DataModule_Library->Database1;
}

db::Database* FindDatabase(const QString& name) {
  if (DataModule_Library && DataModule_Library->Database1.isNamed(name))
    return &DataModule_Library->Database1;
  return nullptr;
}

QString UsuarioAtual() {
  // session_user, not user: on the server a SET ROLE changes current_user,
  // while the ERP's user of the session stays the login. It is fixed for
  // the connection: read once on each.
  auto q = novaQuery();
  q->add(QStringLiteral("select session_user \"USER\" from dual"));
  q->OpenForConnection();
  return q->FieldByName(QStringLiteral("USER")).AsString();
}

std::unique_ptr<db::Query> ConsultaEmpresaAtual() {
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT pkg_kovar.get_empresa() EMPRESA FROM DUAL"));
  return q;
}

rtl::Variant ValorEmpresaAtual(db::Query& q) {
  q.Open();
  return rtl::Variant(q.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
}

rtl::Variant EmpresaAtual() { return ValorEmpresaAtual(*ConsultaEmpresaAtual()); }

QString NomeEmpresa(double codigo) {
  if (codigo <= 0) return QStringLiteral("<Todas>");
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT RAZAO_SOCIAL NOME FROM KOVAR_FIS.EMPRESA WHERE Codigo_Empresa = :empresa"));
  q->ParamByName(QStringLiteral("empresa")).setAsFloat(codigo);
  q->Open();
  if (q->Eof()) return {};
  return q->FieldByName(QStringLiteral("NOME")).AsString().toUpper();
}

std::unique_ptr<db::Query> ConsultaDataHoraServidor() {
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT clock_timestamp()::timestamp(0) \"Data\" FROM DUAL"));
  return q;
}

rtl::DateTime ValorDataHoraServidor(db::Query& q) {
  q.Open();
  return LeDataHoraServidor(q);
}

namespace {

// A test clock moves the server with the station (0 outside tests); a
// reading kept since keeps the moment it was read, as the server's would.
qint64 DeslocamentoDaLeitura(std::uint64_t leitura) {
  const qint64 agora = rtl::serverShiftForTests();
  if (agora == 0 || leitura == 0) return agora;
  static std::mutex m;
  static std::map<std::uint64_t, qint64> lidas;
  std::lock_guard l(m);
  const auto [it, nova] = lidas.emplace(leitura, agora);
  const qint64 deslocamento = it->second;
  if (nova && lidas.size() > 256) lidas.erase(lidas.begin());
  return deslocamento;
}

}  // namespace

rtl::DateTime LeDataHoraServidor(const db::Query& q) {
  const rtl::DateTime servidor = q.FieldByName(QStringLiteral("Data")).AsDateTime();
  const qint64 deslocamento = DeslocamentoDaLeitura(q.ReadingNumber());
  if (deslocamento == 0) return servidor;
  return rtl::fromQDateTime(rtl::toQDateTime(servidor).addMSecs(deslocamento));
}

rtl::DateTime DataHoraServidor() { return ValorDataHoraServidor(*ConsultaDataHoraServidor()); }

rtl::DateTime DataHoraServidorDaTarefa() {
  const std::unique_ptr<db::Query> q = ConsultaDataHoraServidor();
  q->OpenKept();
  return LeDataHoraServidor(*q);
}

std::unique_ptr<db::Query> ConsultaBuscaCampo(const QString& tabela, const QString& campo,
                                              const QString& chave, const QString& condicao,
                                              const rtl::Variant& valor) {
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") +
         chave + QStringLiteral(" = :1"));
  if (!condicao.isEmpty()) q->add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
  // The value's text form, written independently of the screens' separators
  // ("." decimal point, ISO dates) and left untyped, so the server reads it
  // as the key column's type, as it would read a literal.
  q->ParamByName(QStringLiteral("1")).setAsString(valor.toString());
  return q;
}

rtl::Variant ValorBuscaCampo(db::Query& q) {
  q.Open();
  if (q.Eof()) return rtl::Variant::null();
  return q.Fields(0).AsVariant();
}

rtl::Variant BuscaCampo(const QString& tabela, const QString& campo, const QString& chave,
                        const QString& condicao, const rtl::Variant& valor) {
  // Inside a task's read scope a look-up of the same key is read once.
  auto q = ConsultaBuscaCampo(tabela, campo, chave, condicao, valor);
  q->OpenKept();
  return q->Eof() ? rtl::Variant::null() : q->Fields(0).AsVariant();
}

rtl::Variant LeConfiguracao(const QString& coluna) {
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM KOVAR.CONFIG_KOVAR"));
  q->Open();
  if (q->Eof()) return rtl::Variant::null();
  return q->Fields(0).AsVariant();
}

double ProximoSequencial(const QString& sequencia) {
  const QString nome = rtl::Trim(sequencia);
  try {
    auto q = novaQuery();
    // The name travels as a value: nextval resolves it like an unquoted
    // Oracle name (case folded, schema optional).
    q->add(QStringLiteral("SELECT nextval(CAST(:sequencia AS regclass)) SEQUENCIAL FROM DUAL"));
    q->ParamByName(QStringLiteral("sequencia")).setAsString(nome);
    q->OpenApplied();
    return q->FieldByName(QStringLiteral("SEQUENCIAL")).AsFloat();
  } catch (...) {
    throw rtl::Exception(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
  }
}

void LimpaClausulaIn(int chave) {
  auto q = novaQuery();
  q->add(QStringLiteral("DELETE FROM KOVAR.CLAUSULA_IN WHERE CHAVE = :Chave"));
  q->ParamByName(QStringLiteral("Chave")).setAsInteger(chave);
  q->ExecSQL();
}

void InsereClausulaIn(int chave, const rtl::Variant& valor) {
  QString coluna;
  switch (valor.type()) {
    case rtl::Variant::Type::Integer:
    case rtl::Variant::Type::Float:
      coluna = QStringLiteral("NUMERO ) ");
      break;
    case rtl::Variant::Type::Date:
      coluna = QStringLiteral("DATA )");
      break;
    case rtl::Variant::Type::Text:
      coluna = QStringLiteral("CARACTER ) ");
      break;
    default:
      throw rtl::Exception(QStringLiteral("Tipo de dado inválido!"));
  }
  auto q = novaQuery();
  q->add(QStringLiteral("INSERT INTO KOVAR.CLAUSULA_IN ( CHAVE , "));
  q->add(coluna);
  q->add(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
  q->ParamByName(QStringLiteral("CHAVE")).setAsInteger(chave);
  // Bound with its own type, not as text under the screen's separators.
  q->ParamByName(QStringLiteral("DADOS")).setValue(valor);
  q->ExecSQL();
}

QString EscolheNomeTerminal(const QString& clientName, const QString& computerName) {
  const QString aparado = rtl::Trim(clientName);
  const bool inutil = aparado.isEmpty() || aparado == QLatin1String("Console") ||
                      aparado == QLatin1String("MS Sans Serif") || aparado.size() < 4 ||
                      clientName.contains(u'?') || clientName.contains(QChar(0x00FF));
  // The computer name came through a buffer of 15 characters and the terminator.
  return (inutil ? computerName.left(15) : clientName).toUpper();
}

QString NomeTerminal() {
  return EscolheNomeTerminal(sys::environmentVariable(QStringLiteral("ClientName")), sys::computerName());
}

namespace {

// A plain edit box, made read-only instead of disabled. An edit control of
// its own kind (the numeric edit) derives from it but is no plain edit box.
bool ehEditSimples(const QWidget* w) { return w->metaObject() == &QLineEdit::staticMetaObject; }

// The controls whose Enabled follows the switch. They are leaves here: their
// inner widgets (a spin box's line edit, a grid's viewport) are the control's
// own business.
bool segueHabilita(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPushButton*>(w) ||
         qobject_cast<QToolButton*>(w) || frame::isRadioGroup(w) || qobject_cast<QCheckBox*>(w) ||
         qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w);
}

}  // namespace

void HabilitaControles(QWidget* container, bool habilita) {
  if (!container) return;
  const auto filhos = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* w : filhos) {
    if (w->isWindow()) continue;
    if (ehEditSimples(w)) {
      static_cast<QLineEdit*>(w)->setReadOnly(!habilita);
    } else if (segueHabilita(w)) {
      w->setEnabled(habilita);
    } else {
      HabilitaControles(w, habilita);
    }
  }
}

QString HexParaTexto(const QByteArray& hex) {
  QByteArray buffer(hex.size() / 2, '\0');
  auto digito = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Conversion stops at the first character that is not a digit; the rest
  // of the buffer stays zero.
  for (int i = 0; i < buffer.size(); ++i) {
    const int alto = digito(hex[2 * i]);
    const int baixo = digito(hex[2 * i + 1]);
    if (alto < 0 || baixo < 0) break;
    buffer[i] = char((alto << 4) | baixo);
  }
  const int caracteres = int(buffer.size() / 2);
  QString texto(caracteres, QChar(0));
  for (int i = 0; i < caracteres; ++i) {
    const auto lo = static_cast<unsigned char>(buffer[2 * i]);
    const auto hi = static_cast<unsigned char>(buffer[2 * i + 1]);
    texto[i] = QChar(char16_t(lo | (hi << 8)));
  }
  return texto;
}

std::unique_ptr<db::Query> ConsultaLayoutExpAtivo(double id) {
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT ativo FROM KOVAR_VEN.layout_exp WHERE id_layout_exp = :id_layout_exp"));
  q->ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(id);
  return q;
}

double LayoutExpAtivo(double id) {
  // A piece's checks and its label ask for it both: read once in its scope.
  auto q = ConsultaLayoutExpAtivo(id);
  q->OpenKept();
  if (q->Eof()) return 0;
  return q->Fields(0).AsFloat();
}

void MarcaUsoLayoutExp(const QString& database, double id) {
  db::Database* banco = FindDatabase(database);
  if (!banco) throw rtl::Exception(QStringLiteral("Database ") + database + QStringLiteral(" not found"));
  auto q = novaQuery(*banco);
  q->add(QStringLiteral("CALL pkg_layout_exp.setar_data_utilizacao(:id_layout_exp)"));
  q->ParamByName(QStringLiteral("id_layout_exp")).setAsFloat(id);
  q->ExecSQL();
}

QString MensagemPkg(const QString& mensagem) {
  auto q = novaQuery();
  q->add(QStringLiteral("select pkg_erro.mensagem_pkg(:mensagem) mensagem from dual"));
  q->ParamByName(QStringLiteral("mensagem")).setAsString(mensagem);
  q->Open();
  const QString texto = q->Eof() ? QString() : q->Fields(0).AsString();
  return rtl::Trim(texto).isEmpty() ? mensagem : texto;
}

QString SubstituiTexto(const QString& texto, const QString& de, const QString& para) {
  if (de.isEmpty()) return texto;
  QString saida;
  qsizetype inicio = 0;
  for (;;) {
    const qsizetype achou = texto.indexOf(de, inicio, Qt::CaseSensitive);
    if (achou < 0) break;
    saida += QStringView(texto).mid(inicio, achou - inicio);
    saida += para;
    inicio = achou + de.size();
  }
  saida += QStringView(texto).mid(inicio);
  return saida;
}

void SubstituiNoSql(db::Query& query, const QString& de, const QString& para) {
  QStringList& linhas = query.SQL();
  for (QString& linha : linhas) linha = SubstituiTexto(linha, de, para);
}

QString AlternaBlocosTexto(QString texto, const QStringList& nomes, bool ativar) {
  for (const QString& nome : nomes) {
    const QString abreAtivo = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
    const QString fechaAtivo = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
    const QString abreRemovido = QStringLiteral("/*") + nome + QStringLiteral("(R)");
    const QString fechaRemovido = nome + QStringLiteral("(R)*/");
    const QString& abreVelho = ativar ? abreRemovido : abreAtivo;
    const QString& fechaVelho = ativar ? fechaRemovido : fechaAtivo;
    const QString& abreNovo = ativar ? abreAtivo : abreRemovido;
    const QString& fechaNovo = ativar ? fechaAtivo : fechaRemovido;
    for (;;) {
      const qsizetype abre = texto.indexOf(abreVelho);
      if (abre < 0) break;
      // The closing marker is the one after its own opening marker.
      const qsizetype fecha = texto.indexOf(fechaVelho, abre + abreVelho.size());
      if (fecha < 0) break;
      const qsizetype fim = fecha + fechaVelho.size();
      QString trecho = texto.mid(abre, fim - abre);
      trecho.replace(abreVelho, abreNovo);
      trecho.replace(fechaVelho, fechaNovo);
      if (ativar)
        trecho.replace(QStringLiteral("::"), QStringLiteral(":"));
      else
        trecho.replace(QStringLiteral(":"), QStringLiteral("::"));
      texto = texto.left(abre) + trecho + texto.mid(fim);
    }
  }
  return texto;
}

void AlternaBlocosSql(db::Query& query, const QStringList& nomes, bool ativar) {
  query.setSQL(AlternaBlocosTexto(query.text(), nomes, ativar));
}

QString ValorAposIgual(const QString& texto) {
  const qsizetype igual = texto.indexOf(u'=');
  if (igual < 0) return texto.left(22);
  return texto.mid(igual + 1, 22);
}

QString LeParametrosSessao() {
  auto q = novaQuery();
  q->add(QStringLiteral("SELECT * FROM KOVAR.KOVAR_SESSION WHERE name LIKE '*BDE*%' ORDER BY n_value"));
  q->Open();
  QString linhas;
  for (; !q->Eof(); q->Next()) {
    QString nome = q->FieldByName(QStringLiteral("name")).AsString();
    nome.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
    linhas += nome + u'=' + q->FieldByName(QStringLiteral("c_value")).AsString() + u'\n';
  }
  q->Close();
  q->clearSQL();
  q->add(QStringLiteral("DELETE FROM KOVAR.KOVAR_SESSION WHERE name LIKE '*BDE*%'"));
  q->ExecSQL();
  return linhas;
}
