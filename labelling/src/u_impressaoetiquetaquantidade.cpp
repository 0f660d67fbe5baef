// The multiple-label count: the ceiling of the parameters, the start of the
// run through the label screen's box label request, its cancel and the wait
// for it when the dialog closes.
#include "labelling/u_impressaoetiquetaquantidade.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "labelling/u_impressaoetiquetas.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/numedit.h"

// Asks for a label count, checks it against the company's ceiling and hands it to the label
// screen's ImprimeEtiqueta. FormShow reads the ceiling and puts the label screen in multiple mode;
// FormClose ends the job and takes that mode back, so the two belong together. Everything passes
// through the global F_ImpressaoEtiquetas, whose v_gera_etiqueta is the job that the print button
// tests and that cancel and close terminate. The count is checked on leaving the field and again
// on printing, because Enter prints while the field still has the focus.
TF_ImpressaoEtiquetaQuantidade* F_ImpressaoEtiquetaQuantidade = nullptr;

namespace {

const QString kEmAndamento = QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento");
const QString kInformeQuantidade = QStringLiteral("Informe a quantidade de Etiquetas!");

// The company of the label screen's parameter query (its bound value).
int EmpresaDosParametros(TF_ImpressaoEtiquetas* tela) {
  // The bound value wins when it exists and is not empty. With no label screen, no query or an
  // empty value, the current company is used.
  if (tela && tela->Q_Parametros) {
    if (db::Param* p = tela->Q_Parametros->FindParam(QStringLiteral("codigo_empresa"));
        p && !p->value().isEmpty())
      return int(p->value().toInt());
  }
  return int(EmpresaAtual().toInt());
}

}  // namespace

TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(QWidget* owner)
    : TF_Single_Form5(owner), parametros_(std::make_unique<db::Query>(BancoDaBiblioteca())) {
  setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
  setCaption(Caption());
  // parametros_ owns the query; Q_Parametros is a plain pointer to it and is valid only as long as
  // this dialog.
  Q_Parametros = parametros_.get();
  Q_Parametros->setSQL(QStringLiteral(
      "SELECT /* 6447 */ QUANTIDADE_MAX_ETIQ_MULTIPLA FROM KOVAR_PCP.PARAMETROS WHERE CODIGO_EMPRESA = "
      ":codigo_empresa"));

  auto* layout = new QVBoxLayout(clientArea());
  nedQtdEtq = new ui::TNumEdit(clientArea());
  nedQtdEtq->setObjectName(QStringLiteral("nedQtdEtq"));
  nedQtdEtq->setDecimals(0);
  ui::setFontSize(nedQtdEtq, 24);
  layout->addWidget(nedQtdEtq);
  auto* botoes = new QHBoxLayout;
  SpeedButton2 = new QPushButton(QStringLiteral("&Imprimir"), clientArea());
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton1 = new QPushButton(QStringLiteral("&Cancela"), clientArea());
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  for (QPushButton* b : {SpeedButton2, SpeedButton1}) {
    b->setFocusPolicy(Qt::NoFocus);  // speed buttons: the count keeps the focus
    botoes->addWidget(b);
  }
  layout->addLayout(botoes);
  Label2 = new QLabel(clientArea());
  Label2->setObjectName(QStringLiteral("Label2"));
  layout->addWidget(Label2);
  Gauge1 = new QProgressBar(clientArea());
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setValue(0);
  layout->addWidget(Gauge1);
  BarEtiquetas = new QStatusBar(clientArea());
  BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
  BarEtiquetas->setSizeGripEnabled(false);
  layout->addWidget(BarEtiquetas);

  nedQtdEtq->OnExit = [this] { return nedQtdEtqExit(); };
  ui::on(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
  ui::on(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  // The hidden menu: Enter prints, Esc cancels (not the base form's exit).
  keys().clear();
  keys().add(Qt::Key_Return, [this] { SpeedButton2Click(SpeedButton2); });
  // Qt reports the keypad's Enter as Key_Enter with the keypad modifier, apart from Key_Return, so
  // each needs its own entry.
  keys().add(Qt::Key_Enter, Qt::KeypadModifier, [this] { SpeedButton2Click(SpeedButton2); });
  keys().add(Qt::Key_Escape, [this] { SpeedButton1Click(SpeedButton1); });
}

TF_ImpressaoEtiquetaQuantidade::~TF_ImpressaoEtiquetaQuantidade() = default;

// Gives 0 when the query is closed or has no row, and the callers read 0 as "no ceiling".
double TF_ImpressaoEtiquetaQuantidade::QuantidadeMaxima() const {
  if (!Q_Parametros->Active() || Q_Parametros->Eof()) return 0;
  return Q_Parametros->FieldByName(QStringLiteral("QUANTIDADE_MAX_ETIQ_MULTIPLA")).AsFloat();
}

void TF_ImpressaoEtiquetaQuantidade::FormShow() {
  TF_Single_Form5::FormShow();
  Gauge1->setValue(0);
  B_Sair->setEnabled(true);
  SpeedButton1->setEnabled(false);
  if (F_ImpressaoEtiquetas) F_ImpressaoEtiquetas->multiplas_etiquetas = true;
  // Closed before binding and reopening, so each show reads the ceiling as it is now in the
  // database.
  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))
      .setAsInteger(EmpresaDosParametros(F_ImpressaoEtiquetas));
  Q_Parametros->Open();
  // The ceiling itself is proposed: with 50 in the parameters the field opens at 50. With no
  // ceiling the field keeps what it held.
  if (QuantidadeMaxima() != 0) nedQtdEtq->setValue(QuantidadeMaxima());
}

void TF_ImpressaoEtiquetaQuantidade::ConfereMaximo() {
  // Without a ceiling the count still has to fit the run's label count.
  constexpr double kMaiorContagem = std::numeric_limits<int>::max();
  const double teto = QuantidadeMaxima();
  // With a ceiling of 50, a count of 50 passes and 51 is refused. With 0, or a ceiling above
  // 2147483647, the limit is 2147483647, so the conversion to int when printing cannot overflow.
  const double maximo = teto == 0 || teto > kMaiorContagem ? kMaiorContagem : teto;
  if (nedQtdEtq->Value() <= maximo) return;
  MostrarMensagemPadrao(
      QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ") +
          rtl::FloatToStr(maximo) + QStringLiteral("!\rEste parâmetro está definido na guia Etiquetas."),
      15, true);
  // Leaves by exception, so nothing after the ConfereMaximo call in SpeedButton2Click runs and no
  // job starts.
  rtl::Abort();
}

bool TF_ImpressaoEtiquetaQuantidade::nedQtdEtqExit() {
  ConfereMaximo();
  return true;
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton2Click(QObject*) {
  ConfereMaximo();
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  if (!tela) return;
  // A finished job may still be held in v_gera_etiqueta, so the pointer alone does not mean that
  // one is running.
  if (tela->v_gera_etiqueta && !tela->v_gera_etiqueta->processoTerminado()) {
    MostrarMensagemPadrao(kEmAndamento, 25, true);
    return;
  }
  if (nedQtdEtq->Value() <= 0) {
    MostrarMensagemPadrao(kInformeQuantidade, 25, true);
    return;
  }
  Label2->setText(QStringLiteral("Processando Impressão de Etiquetas..."));
  qtde_etiquetas = int(std::trunc(nedQtdEtq->Value()));
  B_Sair->setEnabled(true);
  SpeedButton1->setEnabled(true);
  tela->ImprimeEtiqueta(qtde_etiquetas, QString(), false);
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click(QObject*) {
  B_Sair->setEnabled(true);
  SpeedButton1->setEnabled(false);
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  // The job is terminated but not released here, so a new print is still refused until it reports
  // that it has ended.
  if (tela && tela->v_gera_etiqueta) {
    // Stops before the next label; the one in progress ends.
    tela->v_gera_etiqueta->Terminate();
    Label2->setText(QStringLiteral("Processo Cancelado"));
  }
}

void TF_ImpressaoEtiquetaQuantidade::B_SairClick(QObject*) { Close(); }

void TF_ImpressaoEtiquetaQuantidade::FormClose() {
  TF_ImpressaoEtiquetas* tela = F_ImpressaoEtiquetas;
  if (!tela) return;
  if (PGeraEtiquetaTesteira job = tela->v_gera_etiqueta) {
    try {
      // Terminate comes before the wait, which would otherwise last through the labels still to be
      // printed.
      job->Terminate();
      // On the GUI thread the wait serves the job's calls into the screen
      // (gauge, status bar, messages), so it cannot lock up.
      job->WaitFor();
    } catch (...) {
      ui::ShowMessage(QStringLiteral("Ocorreu um erro ao encerrar a thread: ") +
                      rtl::exceptionMessage(std::current_exception()));
    }
  }
  // Reached also after an error in the wait has been shown, so the next opening finds neither the
  // old job nor multiple mode.
  tela->v_gera_etiqueta.reset();
  tela->multiplas_etiquetas = false;
}
