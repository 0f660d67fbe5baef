#pragma once
// The library's one non-visual container of shared components: the database
// object every query runs on, the language dispatcher and the grid-text
// localizer.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "db/database.h"

// Language dispatcher: the library's languages and the active one.
class TsiLangDispatcher : public QObject {
  Q_OBJECT
 public:
  explicit TsiLangDispatcher(QObject* parent = nullptr);
  // 1 "Portuguese", 2 "Spanish", 3 "English".
  QStringList LangNames() const { return names_; }
  int NumOfLanguages() const { return int(names_.size()); }
  int ActiveLanguage() const { return active_; }
  // A number outside the library's languages selects the first one.
  void setActiveLanguage(int language);

 Q_SIGNALS:
  void languageChanged(int language);

 private:
  QStringList names_;
  int active_ = 1;
};

// Grid texts read from an INI file: one section per language, in file order;
// inactive until a file is loaded.
class TcxLocalizer {
 public:
  // Reads the file; rtl::Exception when it exists but cannot be read.
  void setFileName(const QString& path);
  QString FileName() const { return fileName_; }
  QStringList Languages() const;  // section names in file order
  // Index into Languages(), clamped to the languages present.
  void setLanguageIndex(int index);
  int LanguageIndex() const { return index_; }
  void setActive(bool on) { active_ = on && !sections_.empty(); }
  bool Active() const { return active_; }
  // The text of a resource: the file's when active and present, else builtin.
  QString text(const QString& id, const QString& builtin) const;

 private:
  struct Section {
    QString name;
    QHash<QString, QString> texts;
  };
  QString fileName_;
  std::vector<Section> sections_;
  int index_ = 0;
  bool active_ = false;
};

class TDataModule_Library : public QObject {
  Q_OBJECT
 public:
  explicit TDataModule_Library(QObject* owner = nullptr);
  ~TDataModule_Library() override;

  // Creation handler: the grid texts of the host's folder, when present.
  void DataModuleCreate();
  // Connect handler: runs when Database1 opens a connection by itself (never
  // when the hand-over attaches it to the host's handle).
  void Database1AfterConnect(db::Database& sender);
  // The connect handler's steps, run on a connection and kept with its
  // handle: the login must hold KOVAR_USER's rights (it stays the session's
  // USER), then the NLS settings; and the session's company.
  static void PreparaSessao(db::Handle& h);
  static void PoeEmpresa(db::Handle& h, double codigo_empresa);
  // Kept with the handle: a connection made again takes the session's key
  // over (its private rows, the box its label job is recording).
  static void GuardaChave(db::Handle& h, const QString& chave);
  // Also kept with the handle: a connection made again gets this company.
  void SetEmpresa(double codigo_empresa);
  // Keeps with Database1's handle the steps that make its session again as
  // it is now (role, NLS settings, company, the key of its private rows), so
  // a connection made again after a loss is the same: at the hand-over (the
  // session as the host left it) and after the connect handler. One read.
  void GuardaSessao();

  // Opens Database1 on a connection of its own (no hand-over) and runs the
  // connect handler; on its failure the connection is dropped again.
  void ConnectDatabase1(const db::ConnParams& params);

  // "traducaodevexpress.ini" in the folder of the host's executable.
  static QString localizerFilePath();
  // The role password is a deployment setting (KOVAR_ROLE_PASSWORD). The
  // login holds the role by membership, so it is kept but not sent; never logged.
  void setRolePassword(const QString& password) { rolePassword_ = password; }
  bool hasRolePassword() const { return !rolePassword_.isEmpty(); }

 private:
  std::unique_ptr<db::Handle> ownHandle_;  // only without the hand-over

 public:
  db::Database Database1{QStringLiteral("Data_Base")};
  TsiLangDispatcher* siLangDispatcher_Main;
  TcxLocalizer cxLocalizer;

 private:
  QString rolePassword_;
};

extern TDataModule_Library* DataModule_Library;
