#include "frame/datamodule_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

#include "db/database.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "system/paths.h"

TDataModule_Library* DataModule_Library = nullptr;

// ---- TsiLangDispatcher

TsiLangDispatcher::TsiLangDispatcher(QObject* parent)
    : QObject(parent),
      names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")} {
  setObjectName(QStringLiteral("siLangDispatcher_Main"));
}

void TsiLangDispatcher::setActiveLanguage(int language) {
  if (language < 1 || language > NumOfLanguages()) language = 1;
  if (language == active_) return;
  active_ = language;
  Q_EMIT languageChanged(active_);
}

// ---- TcxLocalizer

void TcxLocalizer::setFileName(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    throw rtl::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
  std::vector<Section> sections;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || sections.empty()) continue;
    sections.back().texts.insert(line.left(eq).trimmed(), line.mid(eq + 1));
  }
  fileName_ = path;
  sections_ = std::move(sections);
  setLanguageIndex(index_);
  if (sections_.empty()) active_ = false;
}

QStringList TcxLocalizer::Languages() const {
  QStringList names;
  for (const auto& s : sections_) names << s.name;
  return names;
}

void TcxLocalizer::setLanguageIndex(int index) {
  index_ = sections_.empty() ? 0 : std::clamp(index, 0, int(sections_.size()) - 1);
}

QString TcxLocalizer::text(const QString& id, const QString& builtin) const {
  if (!active_ || sections_.empty()) return builtin;
  const auto& texts = sections_[std::size_t(index_)].texts;
  auto it = texts.constFind(id);
  return it == texts.constEnd() ? builtin : it.value();
}

// ---- TDataModule_Library

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner), siLangDispatcher_Main(new TsiLangDispatcher(this)) {
  setObjectName(QStringLiteral("DataModule_Library"));
  rolePassword_ = qEnvironmentVariable("KOVAR_ROLE_PASSWORD");
}

TDataModule_Library::~TDataModule_Library() {
  // Queries of screens still alive must not run on a handle that goes away.
  Database1.close();
}

QString TDataModule_Library::localizerFilePath() {
  return sys::executableFolder() + QStringLiteral("/traducaodevexpress.ini");
}

void TDataModule_Library::DataModuleCreate() {
  const QString path = localizerFilePath();
  if (!QFileInfo::exists(path)) return;
  cxLocalizer.setFileName(path);
  cxLocalizer.setLanguageIndex(1);
  cxLocalizer.setActive(true);
}

namespace {

// The session's steps: run now and kept with the handle, so a connection
// made again after a loss is prepared the same way before any statement.
const QString kPassoPapel = QStringLiteral("papel");
const QString kPassoNls = QStringLiteral("nls");
const QString kPassoEmpresa = QStringLiteral("empresa");
// Oracle's SET ROLE leaves USER the login; the server's would make it the
// role. So the login keeps its own name and KOVAR_USER's rights through
// membership, and the step only refuses a login that does not hold them,
// as Oracle refuses a role not granted.
const QString kSqlPapel = QStringLiteral(
    "DO $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'KOVAR_USER')"
    "    OR NOT pg_catalog.pg_has_role(session_user, 'KOVAR_USER', 'USAGE') THEN"
    "  RAISE EXCEPTION 'Papel KOVAR_USER não concedido ao usuário % ou inexistente!', session_user"
    "   USING ERRCODE = '42501';"
    " END IF; END $$");
const QString kSqlNls = QStringLiteral("CALL kovar.set_nls_parameters()");
const QString kSqlEmpresa = QStringLiteral("CALL pkg_kovar.set_empresa($1)");

QString numeroEmpresa(double codigo) { return QString::number(codigo, 'g', 17); }

}  // namespace

void TDataModule_Library::PreparaSessao(db::Handle& h) {
  h.runSessionStep(kPassoPapel, kSqlPapel);
  h.runSessionStep(kPassoNls, kSqlNls);
}

void TDataModule_Library::PoeEmpresa(db::Handle& h, double codigo_empresa) {
  h.runSessionStep(kPassoEmpresa, kSqlEmpresa, {numeroEmpresa(codigo_empresa)});
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender) {
  db::Handle& h = sender.requireHandle();
  PreparaSessao(h);
  double empresa = 1;
  if (!sender.hasParam(QStringLiteral("DEFAULT COMPANY")) ||
      !rtl::TryStrToFloat(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), empresa))
    empresa = 1;
  PoeEmpresa(h, empresa);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  PoeEmpresa(Database1.requireHandle(), codigo_empresa);
}

void TDataModule_Library::GuardaSessao() {
  db::Handle& h = Database1.requireHandle();
  // What the session is now (its role, its company, the key of its private
  // rows) is read once, here: nothing else is run on the connection.
  QString papel, usuario, empresa, chave;
  try {
    db::Query q(Database1);
    q.add(
        QStringLiteral("SELECT current_user PAPEL, session_user USUARIO, pkg_kovar.get_empresa() EMPRESA,"));
    q.add(QStringLiteral("       kovar.session_key() CHAVE FROM dual"));
    q.Open();
    papel = q.FieldByName(QStringLiteral("PAPEL")).AsString();
    usuario = q.FieldByName(QStringLiteral("USUARIO")).AsString();
    empresa = q.FieldByName(QStringLiteral("EMPRESA")).AsString();
    chave = q.FieldByName(QStringLiteral("CHAVE")).AsString();
  } catch (const db::EDatabaseError&) {
    return;  // a database without the ERP's session units: nothing to keep
  }
  if (papel != usuario)
    h.keepSessionStep(kPassoPapel, QStringLiteral("SELECT set_config('role', $1, false)"), {papel});
  h.keepSessionStep(kPassoNls, kSqlNls);
  h.keepSessionStep(kPassoEmpresa, kSqlEmpresa, {empresa});
  GuardaChave(h, chave);
}

void TDataModule_Library::GuardaChave(db::Handle& h, const QString& chave) {
  h.keepSessionStep(QStringLiteral("sessao"), QStringLiteral("SELECT kovar.retoma_sessao($1)"), {chave});
}

void TDataModule_Library::ConnectDatabase1(const db::ConnParams& params) {
  Database1.close();
  ownHandle_.reset();
  ownHandle_ = db::Handle::connect(params);
  Database1.setHandle(ownHandle_.get());
  try {
    Database1AfterConnect(Database1);
    GuardaSessao();
  } catch (...) {
    Database1.close();
    ownHandle_.reset();
    throw;
  }
}
