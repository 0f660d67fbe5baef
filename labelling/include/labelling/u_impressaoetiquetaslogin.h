#pragma once
// TF_ImpressaoEtiquetasLogin: the entry of the label station. It proves the
// operator's password, lets the operator choose the line, its process and
// the printer port, and then creates, shows modally and frees the label
// screen (TF_ImpressaoEtiquetas), which reads the session below through
// F_ImpressaoEtiquetasLogin while it lives. When the label screen closes,
// the login closes too.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <memory>

#include "labelling/c_login.h"
#include "peripherals/u_parametrizacaoperiferico.h"
#include "ui/lookupcombo.h"

namespace db {
class Query;
}

class TF_ImpressaoEtiquetasLogin : public TCF_Login {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasLogin(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetasLogin() override;

  QLabel* Label3;                      // "Linha"
  ui::LookupCombo* DBLookupComboBox2;  // over Q_Linha
  QLabel* lblProcessos;                // "Processo"
  ui::LookupCombo* cmbProcessos;       // over Q_Processo
  QGroupBox* GroupBox3;                // "Porta Impressora"
  QComboBox* ComboBox1;                // printer port; free text allowed
  QMenu* PopupMenu1;
  QAction* Ok1;
  QAction* Cancel1;

  db::Query* Q_Direitos;
  db::Query* Q_Linha;
  db::Query* Q_LinhaPadrao;
  db::Query* Q_Processo;
  db::Query* Q_DireitosUsuarioEstorno;
  // The lists' sources (the toolkit's controls take the query itself).
  db::Query* DS_Linha;
  db::Query* dsProcesso;

  // ---- session, read by the label screen and its dialogs
  TParametrizacaoPeriferico parametroPeriferico;
  bool UsandoLocalProducao = false;
  int ID_Local_Producao = -1;
  bool conectou = false;
  QString current_user;
  QString arquivo_balanca;
  int codigo_user = 0;
  QString v_origem;

  void B_OkClick(QObject* Sender) override;
  void B_CancelClick(QObject* Sender) override;
  void DBLookupComboBox2CloseUp(QObject* Sender);
  void DBLookupComboBox2Exit(QObject* Sender);
  void Q_LinhaAfterScroll();
  void Q_DireitosUsuarioEstornoBeforeOpen();
  // The process combo and the label screen's process panels for the
  // current line.
  void AjustaProcessosLinha();

  // The messages, for the screens and their tests.
  static QString TextoSenhaInvalida() { return QStringLiteral("Senha e usuário não combinam !"); }
  static QString TextoSemPermissao() {
    return QStringLiteral("O Usuário sem permissão para esta operação ! ");
  }
  static QString TextoSemOrdemAtiva(const QString& idLinha, const QString& descricao);
  static QString TextoSemLocalProducao(const QString& usuario);

  // The statements' texts.
  static QString SqlDireitos();
  static QString SqlLinha();
  static QString SqlLinhaPadrao();
  static QString SqlProcesso();
  static QString SqlDireitosUsuarioEstorno();

 protected:
  void FormShow() override;

 private:
  bool BuscaLocalProducaoUsuario();
  bool UsaProducaoPorLocal();
  void ValidaLocalProducao();
  void ValidaLinhaUsuario();
  void ValidaOrdemProducaoAtiva();
  // A column of the current line; Null without one.
  rtl::Variant Linha(const QString& coluna) const;
  void GravaPortaImpressora();
  // After the proof: the label screen created, checked, shown and freed;
  // then the login closes.
  void AbreTelaEtiquetas();
  void layoutTela();

  std::unique_ptr<db::Query> qDireitos_, qLinha_, qLinhaPadrao_, qProcesso_, qDireitosEstorno_;
  int vigiaLinha_ = 0;
};

extern TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin;
