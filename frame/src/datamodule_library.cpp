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

void TDataModule_Library::Database1AfterConnect(db::Database& sender) {
  db::Query q(sender);
  // Oracle enables the role with its password; here the login is a member of
  // KOVAR_USER and the server checks membership, so the password is not sent.
  q.add(QStringLiteral("SET ROLE \"KOVAR_USER\""));
  q.ExecSQL();
  q.clearSQL();
  q.add(QStringLiteral("CALL kovar.set_nls_parameters()"));
  q.ExecSQL();
  q.clearSQL();
  q.add(QStringLiteral("CALL pkg_kovar.set_empresa(:empresa)"));
  double empresa = 1;
  if (!sender.hasParam(QStringLiteral("DEFAULT COMPANY")) ||
      !rtl::TryStrToFloat(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), empresa))
    empresa = 1;
  q.ParamByName(QStringLiteral("empresa")).setAsFloat(empresa);
  q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  db::Query q(Database1);
  q.add(QStringLiteral("CALL pkg_kovar.set_empresa(:empresa)"));
  q.ParamByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
  q.ExecSQL();
}

void TDataModule_Library::ConnectDatabase1(const db::ConnParams& params) {
  Database1.close();
  ownHandle_.reset();
  ownHandle_ = db::Handle::connect(params);
  Database1.setHandle(ownHandle_.get());
  try {
    Database1AfterConnect(Database1);
  } catch (...) {
    Database1.close();
    ownHandle_.reset();
    throw;
  }
}
