// The lot the operator types or picks for the next boxes: looked up among the
// lots granted to the user for the screen's origin and operation, and written
// into the screen's lot state when found.
#include "labelling/u_impressaoetiquetasalteralote.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_kovar.h"
#include "labelling/u_impressaoetiquetas.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/style.h"

// Takes a lot number, typed or picked, and checks it with one query. ConfereLoteInformado is the
// single check: it runs when the edit is left, after a pick and when the form is asked to close,
// and a lot it finds goes straight into F_ImpressaoEtiquetas. botaoSaida tells the closing step
// how the form is being left: 2 means cancelled and skips the check, 1 demands a valid lot.
// FormShow sets it back to 1, so an earlier cancel does not carry over to the next showing.
TF_ImpressaoEtiquetasAlteraLote* F_ImpressaoEtiquetasAlteraLote = nullptr;

namespace {

const QString kLoteInvalido = QStringLiteral("Lote inválido ou não permitido para o usuário!");

// The screen's origin and operation are the program's own codes; the search
// dialog takes a whole statement, so they are checked before they go in.
QString CodigoDoPrograma(const QString& codigo) {
  // Letters and digits only, ten at most, and an empty code passes too. RE comes back as 'RE' in
  // quotes, while a code holding a quote or a space throws before any statement is built from it.
  static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9]{0,10}$"));
  if (!valido.match(codigo).hasMatch())
    throw rtl::Exception(QStringLiteral("Código inválido para a pesquisa de lotes: ") + codigo);
  return u'\'' + codigo + u'\'';
}

// As the label screen's: only a control that can take the focus.
bool Foca(QWidget* c) {
  // Visibility is asked relative to the window, so a control counts as visible even when the
  // window itself is not on screen yet. On false the focus stays where it was.
  if (!c || !c->isEnabled() || !c->isVisibleTo(c->window()) || c->focusPolicy() == Qt::NoFocus) return false;
  c->setFocus();
  return true;
}

}  // namespace

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(QWidget* owner)
    : ui::Form(owner), parametroLote_(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"));
  setCaption(Caption());
  setKeyPreview(true);
  Q_ParametroLote = parametroLote_.get();
  // The join on the user's grants makes an existing lot without a grant look the same as an
  // unknown one: no row. That is why one message covers both cases.
  Q_ParametroLote->setSQL(QStringLiteral(
      "SELECT T.ID_PARAMETRO_LOTE, T.DESCRICAO, T.VALIDA_QTDE_PECA, T.NUMERO_LOTE, T.VALIDA_PESO\n"
      "  FROM KOVAR_PCP.PARAMETRO_LOTE T\n"
      "  JOIN KOVAR_PCP.PARAMETRO_LOTE_USUARIO U ON U.ID_PARAMETRO_LOTE = T.ID_PARAMETRO_LOTE\n"
      " WHERE T.CODIGO_EMPRESA = :codigo_empresa\n"
      "   AND T.NUMERO_LOTE = :numero_lote\n"
      "   AND T.ORIGEM = :origem\n"
      "   AND T.OPERACAO = :operacao\n"
      "   AND U.USUARIO = TRIM(SESSION_USER)"));

  auto* layout = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  ui::setFontSize(Edit1, 20);
  // The edit says what it asks for.
  auto* titulo = new QLabel(QStringLiteral("&Lote"), this);
  titulo->setObjectName(QStringLiteral("lblLote"));
  // The buddy makes the label's Alt+L shortcut move the focus to the edit.
  titulo->setBuddy(Edit1);
  ui::setFontSize(titulo, 14);
  linha->addWidget(titulo);
  SpeedButton3 = new QPushButton(QStringLiteral("..."), this);
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
  SpeedButton3->setToolTip(QStringLiteral("Pesquisa Produto"));
  linha->addWidget(Edit1);
  linha->addWidget(SpeedButton3);
  layout->addLayout(linha);
  Label16 = new QLabel(this);
  Label16->setObjectName(QStringLiteral("Label16"));
  layout->addWidget(Label16);
  CheckBox1 = new QCheckBox(QStringLiteral("Alterar Definitivo"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  layout->addWidget(CheckBox1);
  auto* botoes = new QHBoxLayout;
  SpeedButton2 = new QPushButton(QStringLiteral("&OK"), this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton1 = new QPushButton(QStringLiteral("&Cancelar"), this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  // Without focus of their own, these buttons can be clicked while Edit1 keeps the focus. Its exit
  // check therefore does not run first, and an invalid number cannot get in the way of Cancel or
  // of the search.
  for (QPushButton* b : {SpeedButton3, SpeedButton2, SpeedButton1}) b->setFocusPolicy(Qt::NoFocus);
  botoes->addWidget(SpeedButton2);
  botoes->addWidget(SpeedButton1);
  layout->addLayout(botoes);

  // Esc leaves as Cancel does: always, with the lot as it was.
  keys().add(Qt::Key_Escape, [this] { SpeedButton1Click(SpeedButton1); });
  // The check's result goes back to the exit hook, so a refused lot is reported to it as false.
  ui::setOnExit(Edit1, [this] { return ConfereLoteInformado(); });
  ui::setOnKeyDown(Edit1, [this](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3 && SpeedButton3->isEnabled()) {
      // Zeroed to mark the key as handled before the search dialog opens.
      key = 0;
      SpeedButton3Click(SpeedButton3);
    }
  });
  ui::on(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
  ui::on(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  ui::on(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
}

TF_ImpressaoEtiquetasAlteraLote::~TF_ImpressaoEtiquetasAlteraLote() = default;

void TF_ImpressaoEtiquetasAlteraLote::FormShow() {
  Foca(Edit1);
  botaoSaida = 1;
}

// True only when a granted lot was found. It has side effects: the screen's lot fields and labels
// are overwritten at once, before OK is pressed. When nothing is found the screen is left
// untouched, the message is shown and the focus goes back to the edit.
bool TF_ImpressaoEtiquetasAlteraLote::ConfereLoteInformado() {
  // An empty entry becomes 0, so the conversion below has a number to work on; lot 0 is then
  // looked up like any other.
  if (Edit1->text().trimmed().isEmpty()) Edit1->setText(QStringLiteral("0"));
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  db::Query& q = *Q_ParametroLote;
  q.Close();
  q.ParamByName(QStringLiteral("codigo_empresa")).setValue(EmpresaAtual());
  q.ParamByName(QStringLiteral("numero_lote")).setAsInteger(rtl::StrToInt(Edit1->text()));
  q.ParamByName(QStringLiteral("origem")).setAsString(tela ? tela->Origem : QString());
  q.ParamByName(QStringLiteral("operacao")).setAsString(tela ? tela->Operacao : QString());
  q.Open();
  if (!q.Eof()) {
    const QString descricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    if (tela) {
      tela->parametro_lote = q.FieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).AsFloat();
      tela->valida_qtde_peca = q.FieldByName(QStringLiteral("VALIDA_QTDE_PECA")).AsFloat();
      // Only the value 1 turns the weight check on.
      tela->validaPesoMinimoMaximo = q.FieldByName(QStringLiteral("VALIDA_PESO")).AsFloat() == 1;
      tela->Label22->setText(q.FieldByName(QStringLiteral("NUMERO_LOTE")).AsString());
      tela->Label16->setText(descricao);
    }
    Label16->setText(descricao);
    return true;
  }
  TF_ImpressaoEtiquetasMensagem* m = TF_ImpressaoEtiquetasMensagem::De(this);
  // A message form that De already finds for this dialog is used again; one is created only when
  // there is none. Its texts and buttons are therefore set anew each time.
  if (!m) m = TF_ImpressaoEtiquetasMensagem::Cria(this);
  m->Panel1->setCaption(kLoteInvalido);
  m->Panel1->setCaptionColor(QColor(Qt::red));
  m->Label1->clear();
  m->SpeedButton1->setVisible(true);
  m->SpeedButton2->setVisible(false);
  m->SpeedButton3->setVisible(false);
  m->ShowModal();
  Foca(Edit1);
  return false;
}

void TF_ImpressaoEtiquetasAlteraLote::FormCloseQuery(bool& canClose) {
  // After Cancel canClose is left as it came in, so the form can go even with an invalid number in
  // the edit.
  if (botaoSaida != 2) canClose = ConfereLoteInformado();
}

// Does not check the lot itself: that is left to FormCloseQuery, which botaoSaida = 1 keeps
// active.
void TF_ImpressaoEtiquetasAlteraLote::SpeedButton2Click(QObject*) {
  botaoSaida = 1;
  setModalResult(ui::mrOk);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton1Click(QObject*) {
  // Must be set before the modal result, because FormCloseQuery reads it to decide whether to
  // check the lot.
  botaoSaida = 2;
  setModalResult(ui::mrCancel);
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click(QObject*) {
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  const QString sql =
      QStringLiteral(
          "SELECT T.NUMERO_LOTE \"Número do Lote\", T.DESCRICAO \"Descrição\"\n"
          "  FROM KOVAR_PCP.PARAMETRO_LOTE T\n"
          "  JOIN KOVAR_PCP.PARAMETRO_LOTE_USUARIO U ON U.ID_PARAMETRO_LOTE = T.ID_PARAMETRO_LOTE\n"
          " WHERE U.USUARIO = TRIM(SESSION_USER)\n"
          "   AND T.CODIGO_EMPRESA = ") +
      rtl::FloatToStr(EmpresaAtual().toDouble()) + QStringLiteral("\n   AND T.ORIGEM = ") +
      CodigoDoPrograma(tela ? tela->Origem : QString()) + QStringLiteral("\n   AND T.OPERACAO = ") +
      CodigoDoPrograma(tela ? tela->Operacao : QString());
  const rtl::Variant lote = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
  // Nothing was picked: the number already in the edit stays and no check runs.
  if (lote.isEmpty()) return;
  Edit1->setText(lote.toString());
  // Called directly because setting the text does not make the edit lose the focus, so its exit
  // check would not run here.
  ConfereLoteInformado();
}

void TF_ImpressaoEtiquetasAlteraLote::FormKeyPress(QObject*, QChar& Key) {
  // Enter acts like Tab in these two controls. The character is cleared so it is not processed
  // further, and moving on from Edit1 sets off its exit check.
  if (Key == u'\r' && (ActiveControl() == Edit1 || ActiveControl() == CheckBox1)) {
    Key = QChar();
    SelectNext(ActiveControl());
  }
}
