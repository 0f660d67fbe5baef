#pragma once
// TF_ControleParadaProducao: the production-stop control of a station. Once
// monitoring starts (gerenciarParada) the library's idle and message hooks
// watch the station: a full idle interval without a key, a click, a menu or
// WM_USER+1 records a stop of the current line and order that began when the
// idleness did; the operator may declare one too. While a stop is open the
// form covers the screen with its stopwatch until the operator names the
// stop's category and reason (or logs off, which ends the host). A stop left
// open is taken over by the next monitoring start on the same terminal.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <memory>
#include <vector>

#include "rtl/datetime.h"
#include "ui/form.h"
#include "ui/style.h"

class QEvent;
class QVBoxLayout;
namespace db {
class Query;
}
namespace ui {
class Timer;
}

enum class TPrograma { EntradaProducao = 0, SaidaProducao = 1 };

// The posted message that counts as activity (WM_USER+1 of the host).
inline constexpr int kMensagemAtividade = 1000 + 1;  // QEvent::User + 1

class TF_ControleParadaProducao : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ControleParadaProducao(QWidget* owner = nullptr);
  ~TF_ControleParadaProducao() override;

  static QString Caption() { return QStringLiteral("Controle Parada Produção"); }

  void gerenciarParada(TPrograma programa, double linhaProducaoDefault);
  void ativaParadaProducao();
  void atualizaLinhaProducao(double novaLinha);
  void setIdTabelaPCP(double idTabelaPCP);
  // The tile click effect: a short grey flash, then yellow; returns at once.
  void efeitoBotoes(QObject* botao);
  // Ends the host's processes of the executable nome (its full path) of the
  // same user and session, this one last; whether the last ending succeeded.
  bool EncerraProcessosAplicacao(const QString& nome);

  void B_LogoffClick(QObject* Sender);
  void B_VoltarClick(QObject* Sender);
  void TimerOciosoTimer();
  void cronoTimerTimer();
  // A category or reason tile clicked (its row of the query).
  void CategoriaClick(int linha);
  void MotivoClick(int linha);

  // The executable the log-off ends: the running host's.
  QString executavelHost;

  ui::Timer* TimerOcioso;  // the idle interval; off at start
  ui::Timer* cronoTimer;   // 1000 ms; off at start
  ui::Timer* efeitoTimer;  // ends the tile effect
  QLabel* lblTitulo;
  QLabel* lblParadoDesde;
  QLabel* lblCronometro;
  QLabel* lblOperador;
  QLabel* lblEstacao;
  QLabel* lblLinha;
  QToolButton* B_Logoff;
  QToolButton* B_Voltar;
  // The tiles: one label per row of the categories and of the reasons.
  std::vector<QLabel*> tilesCategoria;
  std::vector<QLabel*> tilesMotivo;

  db::Query* Q_Parametros;
  db::Query* Q_ControleParadaProducao;
  db::Query* Q_CategoriaParada;
  db::Query* Q_CategoriaParadaMotivo;
  db::Query* Q_PesquisaOPAtivaSaidaProducao;
  db::Query* Q_PesquisaOPAtivaEntradaProducao;

  // What the form keeps, for the label screen and the tests.
  TPrograma programa() const { return programaAtivo; }
  double linhaAtiva() const { return vIdLinhaProducaoAtiva; }
  double ordemAtiva() const { return vIdTabelaPCP; }
  rtl::DateTime inicioParada() const { return dataInicial; }
  double categoriaEscolhida() const { return vUltimaCategoriaParadaSelecionada; }
  double motivoEscolhido() const { return vUltimoMotivoParadaSelecioado; }
  // The idle interval for TEMPO_OCIOSO_CTRL_PARADAS (minutes): 30 s for none.
  static int IntervaloOcioso(const rtl::Variant& minutos);
  // "hh:nn:ss" of a stop's length, the hours modulo 24.
  static QString FormataCronometro(qint64 segundos);

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormClose() override;

 private:
  void TrataMensagemAplicacao(QObject* receiver, QEvent* event, bool& handled);
  void TrataOciosidadeAplicacao();
  void IniciaParadaSaidaProducao(bool mostraMensagem);
  void IniciaParadaEntradaProducao(bool mostraMensagem);
  void IniciaParada(db::Query& ativa, bool mostraMensagem);
  void AbreOrdemAtiva(db::Query& q, const QString& base, const QString& data, const QString& ordem,
                      const QString& id);
  void AbreParadaAberta();
  void GravaOperador();
  void GravaEncerramento();
  void AbreCategorias();
  void AbreMotivos();
  void MostraTiles(db::Query& q, std::vector<QLabel*>& tiles, QVBoxLayout* lugar, bool categoria);
  void PintaTiles(std::vector<QLabel*>& tiles, int escolhida);
  void MostraParada();

  TPrograma programaAtivo = TPrograma::SaidaProducao;
  QString nomeTerminal;
  double vIdLinhaProducaoAtiva = 0;
  double vIdTabelaPCP = 0;
  rtl::DateTime dataInicial;
  double vUltimaCategoriaParadaSelecionada = 0;
  double vUltimoMotivoParadaSelecioado = 0;
  int categoriaAtual_ = -1;
  int motivoAtual_ = -1;
  QPointer<QWidget> efeito_;  // the tile in its grey flash
  bool monitorando_ = false;
  QVBoxLayout* lugarCategorias_ = nullptr;
  QVBoxLayout* lugarMotivos_ = nullptr;
  std::vector<std::unique_ptr<db::Query>> queries_;
};

extern TF_ControleParadaProducao* F_ControleParadaProducao;
