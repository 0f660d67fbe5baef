#pragma once
// U_GeraEtiquetaProducao: the label thread. A screen fills a TEtiqueta and
// calls CriarEtq; the job runs on a thread of its own, under the library's one
// label lock, and reaches the screen only through calls run on the GUI thread
// (ui::synchronize): the gauge, the status bar, the queries to refresh, the
// confirmation panel and the message boxes.
//
// Lifetime: CriarEtq returns a shared handle. The job keeps itself alive while
// it runs and lets go when it ends, so a caller that drops the handle at once
// leaves a job that frees itself; a caller that keeps the handle (to ask
// processoTerminado, to Terminate or to WaitFor) keeps the object valid until
// it lets go too. Never keep a raw pointer to a job.
//
//   auto job = TGeraEtiquetaTesteira::CriarEtq(etq, false);  // runs at once
//   ...
//   if (!job->processoTerminado()) job->Terminate();        // stops before the next label
//   job->WaitFor();                                           // on the GUI thread: serves the job's calls
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "peripherals/u_etiqueta.h"

class TLeiturasEtiqueta;

// The library's label lock: held by a job from its start to its end, so the
// numbering, the recording and the printer bytes of two jobs never
// interleave. First come, first served: a ticket is drawn when the job is
// requested (on the requester's thread) and jobs run in ticket order. One
// instance per library (this static library is linked into each module).
class TFixCriticalSection {
 public:
  using Ticket = std::uint64_t;
  static TFixCriticalSection& Instancia();

  Ticket TirarSenha();
  // Waits until every earlier ticket has been released.
  void Aguardar(Ticket senha);
  // Ends a ticket, held or still waiting (a job that never ran gives its turn up).
  void Liberar(Ticket senha);
  // No ticket held and none waiting.
  bool Livre() const;

  TFixCriticalSection() = default;
  TFixCriticalSection(const TFixCriticalSection&) = delete;
  TFixCriticalSection& operator=(const TFixCriticalSection&) = delete;

 private:
  mutable std::mutex mutex_;
  std::condition_variable vez_;
  Ticket proxima_ = 0;
  Ticket atendendo_ = 0;
  std::set<Ticket> desistentes_;  // released before their turn
  int FDummy = 0;
};

class TGeraEtiquetaTesteira : public std::enable_shared_from_this<TGeraEtiquetaTesteira> {
 public:
  // Copies the request whole and starts the job; returns at once.
  static std::shared_ptr<TGeraEtiquetaTesteira> CriarEtq(const TEtiqueta& etq, bool etqInterna);
  // The same for a job class of its own (T derives from this class and takes
  // (const TEtiqueta&, bool, extra...) in its constructor).
  template <class T, class... A>
  static std::shared_ptr<T> CriarEtqDe(const TEtiqueta& etq, bool etqInterna, A&&... extra) {
    std::shared_ptr<T> job(new T(etq, etqInterna, std::forward<A>(extra)...));
    Iniciar(job);
    return job;
  }

  virtual ~TGeraEtiquetaTesteira();
  TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
  TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

  // False while the job waits for the lock and while it runs; True once it
  // has ended (normally or not) and the lock is free of it.
  bool processoTerminado() const { return FprocessoTerminado.load(); }
  // Ask the job to stop before its next label; the label in progress ends.
  void Terminate();
  bool Terminated() const { return terminado_.load(); }
  // Until the job has ended. On the GUI thread the job's calls into it are
  // served meanwhile.
  void WaitFor();
  // Until every job of the library has ended and its thread is gone, the
  // jobs' calls into the GUI thread served meanwhile. LibExit runs it before
  // the host unloads the library.
  static void AguardarTodos();
  // Jobs whose thread has not ended yet.
  static int JobsAtivos();
  // How a job's thread is started (std::thread unless replaced; empty puts
  // it back). One that throws stands for a system that cannot create the
  // thread: the request then fails with "Thread creation error: ..." and the
  // job counts as ended.
  using IniciadorThread = std::function<std::thread(std::function<void()>)>;
  static void DefinirIniciadorThread(IniciadorThread f);

  // One label printed with the main (false) or secondary (true) layout;
  // the outcome also goes to etiquetaImpressa. (u_layoutetiqueta.cpp)
  bool ImprimirLayoutEtiqueta(bool secundario);

  // What the job reads once (layouts, company, resolution, station map).
  TLeiturasEtiqueta& Leituras();

  // Shows mensagemSincronizada in a message box on the GUI thread and waits.
  void MostrarMensagemSincronizada();
  // Sets the message fields (always with the error sound) and shows it.
  void Mensagem(const QString& texto, int tamanhoFonte);

  // The job's fields (the validation and recording routines use them).
  bool validouEtq = false;
  bool etiquetaImpressa = false;
  bool Impressaodll = false;
  QString mensagemSincronizada;
  int tamanhoFonteMsg = 0;
  bool disparaSomErro = false;
  int quantidadeEtiquetasInternas = 0;
  TEtiqueta etiqueta;
  QString dataBaseNameThread;
  // The id of the box the label in progress records, drawn in the round
  // trip of its checks' reads; the box's insert takes it.
  std::unique_ptr<db::Query> idCaixaAntecipado;

 protected:
  TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna);
  // Starts a job built by CriarEtqDe; the ticket was drawn in the constructor.
  static void Iniciar(const std::shared_ptr<TGeraEtiquetaTesteira>& job);

  virtual void Execute();

  // The label steps. Each forwards to its routine in u_validacaoetiqueta.h;
  // a job class of its own may replace one.
  virtual QString GerarNumeroCaixa();
  virtual void ValidarEtiqueta();
  virtual void GerarLoteEntrada();
  virtual void AtualizarLoteAbate();
  virtual bool AtualizarPrateleira();
  virtual void MarcarRegistroAbateImpresso();

 public:
  virtual void DesfazerEtiqueta(const QString& motivo);

 protected:
  // Second-copy marks of the box (segunda_via 1 and the SEGUNDA_VIA row), and
  // their reset when printing failed.
  void MarcarSegundaVia();
  void DesmarcarSegundaVia();

  // Steps run on the GUI thread; each skips when its hook is nil.
  void MostrarInicioEtiquetas();
  void IniciarBarraProgresso();
  void AvancarBarraProgresso();
  void MostrarEtiquetasImpressas();
  void AtualizarRastreabilidade();
  void AtualizarResumo();
  void AtualizarBuscaPallet();
  void AtualizarSaldoProducao();
  void MostrarConfirmacaoPesagem();
  void OcultarConfirmacaoPesagem();

 private:
  void PrepararExecucao();
  void ProcessarEtiqueta();
  // Per label: what became of the box it recorded, for the warning given
  // when the connection was lost meanwhile (the box by its number).
  void IniciarAcompanhamentoCaixa();
  void AvisarCaixaSemEtiqueta(bool etiquetaSaiu);
  void Encerrar();  // releases the lock, then processoTerminado := True
  // Runs a step on the GUI thread; a step whose hook the request left nil
  // has nothing to do there and is not sent.
  void NaTela(void (TGeraEtiquetaTesteira::*passo)());
  bool TemGancho(void (TGeraEtiquetaTesteira::*passo)()) const;
  static void Rodar(std::shared_ptr<TGeraEtiquetaTesteira> self);

  std::atomic<bool> FprocessoTerminado{false};
  std::atomic<bool> terminado_{false};
  bool usaLock_ = true;
  TFixCriticalSection::Ticket senha_ = 0;
  bool senhaAtiva_ = false;
  bool painelMostrado_ = false;                  // set on the GUI thread while the job waits for it
  bool caixaGravada_ = false;                    // this label recorded a box row
  bool caixaDesfeita_ = false;                   // and undid it
  bool caixaAusente_ = false;                    // or its undo found no box: it was not recorded
  std::uint64_t perdasNoInicio_ = 0;             // connection losses of the job's handle when the label began
  std::unique_ptr<TLeiturasEtiqueta> leituras_;  // what the job reads once
  // The screen's hooks the request gave, seen on the requester's thread.
  struct Ganchos {
    bool barraStatus = false, barraProgresso = false, rastreabilidade = false, resumo = false,
         buscaPallet = false, saldoProducao = false, painel = false;
  } ganchos_;
  std::mutex fimMutex_;
  std::condition_variable fim_;
};

using PGeraEtiquetaTesteira = std::shared_ptr<TGeraEtiquetaTesteira>;

// How long the confirmation panel stays up after a confirmed label.
inline constexpr int kTempoConfirmacaoPesagemMs = 800;
