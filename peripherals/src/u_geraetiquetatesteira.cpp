#include "peripherals/u_geraetiquetatesteira.h"

#include "u_validacaoetiqueta_comum.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <list>
#include <thread>

#include "db/database.h"
#include "db/replywait.h"
#include "frame/module_frame.h"
#include "frame/u_commitconfirmado.h"
#include "frame/u_kovar.h"
#include "frame/u_mensagem_padrao.h"
#include "peripherals/u_leiturasetiqueta.h"
#include "peripherals/u_validacaoetiqueta.h"
#include "rtl/exceptions.h"
#include "ui/synchronize.h"

// ---- the library's label lock ----

namespace {
// The label lock and the job list, once made: freed when the library's
// statics go with no job left (LibExit waits for them), kept while a job may
// still end then.
TFixCriticalSection* lockFeito = nullptr;
struct Execucoes;
Execucoes* execucoesFeitas = nullptr;
}  // namespace

TFixCriticalSection& TFixCriticalSection::Instancia() {
  static TFixCriticalSection* const instancia = lockFeito = new TFixCriticalSection;
  return *instancia;
}

TFixCriticalSection::Ticket TFixCriticalSection::TirarSenha() {
  std::lock_guard l(mutex_);
  return proxima_++;
}

void TFixCriticalSection::Aguardar(Ticket senha) {
  std::unique_lock l(mutex_);
  vez_.wait(l, [&] { return atendendo_ == senha; });
}

void TFixCriticalSection::Liberar(Ticket senha) {
  {
    std::lock_guard l(mutex_);
    if (senha != atendendo_) {
      desistentes_.insert(senha);
      return;
    }
    ++atendendo_;
    // Turns given up while waiting are skipped.
    while (!desistentes_.empty() && *desistentes_.begin() == atendendo_) {
      desistentes_.erase(desistentes_.begin());
      ++atendendo_;
    }
  }
  vez_.notify_all();
}

bool TFixCriticalSection::Livre() const {
  std::lock_guard l(mutex_);
  return atendendo_ == proxima_;
}

// ---- the job ----

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(const TEtiqueta& etq, bool etqInterna) {
  TCopiaJobEtiqueta copia = CopiarEtiquetaParaJob(etq, etqInterna);
  etiqueta = std::move(copia.etiqueta);
  quantidadeEtiquetasInternas = copia.quantidadeEtiquetasInternas;
  dataBaseNameThread = copia.dataBaseNameThread;
  ganchos_ = {!etq.BarraStatus.isNull(),       !etq.BarraProgressao.isNull(), !etq.Q_Rastreabilidade.isNull(),
              !etq.Q_Resumo.isNull(),          !etq.Q_BuscaPallet.isNull(),   !etq.Q_SaldoProducao.isNull(),
              !etq.pnlConfirmaPesagem.isNull()};
  usaLock_ = !etiqueta.usaSpoolImpressora;
  // The turn is the order of the requests, not of the threads' start.
  if (usaLock_) {
    senha_ = TFixCriticalSection::Instancia().TirarSenha();
    senhaAtiva_ = true;
  }
}

TLeiturasEtiqueta& TGeraEtiquetaTesteira::Leituras() {
  if (!leituras_) leituras_ = std::make_unique<TLeiturasEtiqueta>(dataBaseNameThread);
  return *leituras_;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() {
  // A job built but never started still gives its turn up.
  if (senhaAtiva_) TFixCriticalSection::Instancia().Liberar(senha_);
}

PGeraEtiquetaTesteira TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq, bool etqInterna) {
  PGeraEtiquetaTesteira job(new TGeraEtiquetaTesteira(etq, etqInterna));
  Iniciar(job);
  return job;
}

// ---- the library's job threads ----

namespace {

// Joinable threads, so the library's exit can wait for the last instruction
// of each job: a detached thread could still be returning into the library
// after it is unloaded.
struct Execucao {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> terminou = std::make_shared<std::atomic<bool>>(false);
};

struct Execucoes {
  std::mutex mutex;
  std::list<Execucao> lista;
};

Execucoes& execucoes() {
  static Execucoes* const e = execucoesFeitas = new Execucoes;
  return *e;
}

// Joins the threads that are done; the others stay.
void recolherTerminadas(std::list<Execucao>& lista) {
  for (auto it = lista.begin(); it != lista.end();) {
    if (it->terminou->load()) {
      if (it->thread.joinable()) it->thread.join();
      it = lista.erase(it);
    } else {
      ++it;
    }
  }
}

// Unloading the library (or the program's end) frees the lock and the list
// when no job is left; a library unloaded without freeing them would lose
// them for good.
struct LiberaAoDescarregar {
  ~LiberaAoDescarregar() {
    if (execucoesFeitas) {
      {
        std::lock_guard l(execucoesFeitas->mutex);
        recolherTerminadas(execucoesFeitas->lista);
        if (!execucoesFeitas->lista.empty()) return;
      }
      delete execucoesFeitas;
    }
    if (lockFeito && lockFeito->Livre()) delete lockFeito;
  }
} liberaAoDescarregar;

// A second DBSync and LibExit let the jobs end before they touch the
// database object or the handle.
[[maybe_unused]] const bool registradoAguardaTrabalhos =
    (frame::RegistraAguardaTrabalhos([] { TGeraEtiquetaTesteira::AguardarTodos(); }), true);

std::thread iniciadorPadrao(std::function<void()> corpo) { return std::thread(std::move(corpo)); }

TGeraEtiquetaTesteira::IniciadorThread& iniciador() {
  static TGeraEtiquetaTesteira::IniciadorThread f = iniciadorPadrao;
  return f;
}

}  // namespace

void TGeraEtiquetaTesteira::DefinirIniciadorThread(IniciadorThread f) {
  iniciador() = f ? std::move(f) : IniciadorThread(iniciadorPadrao);
}

void TGeraEtiquetaTesteira::Iniciar(const std::shared_ptr<TGeraEtiquetaTesteira>& job) {
  // The thread holds the job until it ends; the requester's handle may go
  // at any time.
  auto& e = execucoes();
  std::unique_lock l(e.mutex);
  recolherTerminadas(e.lista);
  Execucao& nova = e.lista.emplace_back();
  try {
    nova.thread = iniciador()([job, terminou = nova.terminou]() mutable {
      Rodar(std::move(job));
      terminou->store(true);
      ui::wakeWaiters();
    });
  } catch (const std::exception& erro) {
    // A job that cannot start has ended: nothing waits for it, and its turn
    // of the lock is given up.
    e.lista.pop_back();
    l.unlock();
    job->Encerrar();
    throw rtl::Exception(QStringLiteral("Thread creation error: ") + QString::fromLocal8Bit(erro.what()));
  }
}

void TGeraEtiquetaTesteira::Rodar(std::shared_ptr<TGeraEtiquetaTesteira> self) {
  try {
    self->Execute();
  } catch (...) {
    // The job ends; its messages were shown by the step that failed.
  }
  self.reset();  // the last holder frees the job here
}

int TGeraEtiquetaTesteira::JobsAtivos() {
  auto& e = execucoes();
  std::lock_guard l(e.mutex);
  int n = 0;
  for (const auto& x : e.lista)
    if (!x.terminou->load()) ++n;
  return n;
}

void TGeraEtiquetaTesteira::AguardarTodos() {
  auto* app = QCoreApplication::instance();
  const bool naTela = !app || QThread::currentThread() == app->thread();
  // A call served meanwhile may start another job: until none is left.
  for (;;) {
    std::list<Execucao> todas;
    {
      auto& e = execucoes();
      std::lock_guard l(e.mutex);
      todas.splice(todas.end(), e.lista);
    }
    if (todas.empty()) return;
    for (auto& x : todas) {
      // A job waiting for the screen (a message, the confirmation panel) is
      // served while it ends.
      if (naTela) ui::waitFor([&x] { return x.terminou->load(); });
      if (x.thread.joinable()) x.thread.join();
    }
  }
}

void TGeraEtiquetaTesteira::Terminate() {
  {
    std::lock_guard l(fimMutex_);
    terminado_ = true;
  }
  fim_.notify_all();  // cuts the confirmation pause short
}

void TGeraEtiquetaTesteira::WaitFor() {
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    ui::waitFor([this] { return processoTerminado(); });
    return;
  }
  std::unique_lock l(fimMutex_);
  fim_.wait(l, [this] { return processoTerminado(); });
}

void TGeraEtiquetaTesteira::Encerrar() {
  if (senhaAtiva_) {
    senhaAtiva_ = false;
    TFixCriticalSection::Instancia().Liberar(senha_);
  }
  {
    std::lock_guard l(fimMutex_);
    FprocessoTerminado = true;
  }
  fim_.notify_all();
  ui::wakeWaiters();
}

void TGeraEtiquetaTesteira::Execute() {
  struct Fecho {
    TGeraEtiquetaTesteira* job;
    ~Fecho() { job->Encerrar(); }
  } fecho{this};
  const db::LockWaitBound limiteTravas(kEsperaMaximaTravaMs);
  // The screens share the job's connection: none of its statements, a
  // write's wait for the standby included, holds it past a COMMIT's bound.
  const db::ReplyWait limiteResposta(kEsperaCommitMs);
  if (usaLock_) TFixCriticalSection::Instancia().Aguardar(senha_);
  PrepararExecucao();
  for (int i = 0; i < etiqueta.qtdEtiquetas; ++i) {
    if (Terminated()) break;
    IniciarAcompanhamentoCaixa();
    try {
      ProcessarEtiqueta();
    } catch (...) {
      AvisarCaixaSemEtiqueta(false);
      // The screen may show the box until the summary is read again.
      if (!Terminated()) NaTela(&TGeraEtiquetaTesteira::AtualizarResumo);
      throw;
    }
    AvisarCaixaSemEtiqueta(!etiqueta.imprimeTesteira || etiquetaImpressa);
    // A refused raw-material return label ends the job.
    if (etiqueta.validaTesteira && etiqueta.etiquetaRetornoMateriaPrima && !validouEtq) break;
  }
}

void TGeraEtiquetaTesteira::PrepararExecucao() {
  etiqueta.iteracaoEtiquetas = 0;
  NaTela(&TGeraEtiquetaTesteira::MostrarInicioEtiquetas);
  etiqueta.qtdEtiquetas = QuantidadeEtiquetasDoJob(etiqueta);
  NaTela(&TGeraEtiquetaTesteira::IniciarBarraProgresso);
}

void TGeraEtiquetaTesteira::ProcessarEtiqueta() {
  TEtiqueta& e = etiqueta;
  ++e.iteracaoEtiquetas;
  // A number handed in by the screen serves label 1 only.
  if (NumeraCaixa(e, e.iteracaoEtiquetas)) e.numeroCaixa = GerarNumeroCaixa();
  validouEtq = true;
  e.retornoValidacaoTesteira = true;
  if (e.validaTesteira) {
    ValidarEtiqueta();
    if (e.etiquetaRetornoMateriaPrima) {
      e.pesoRetornoMateriaPrima -= e.pesoLiquido;
      e.qtdeEtiquetaRetorno -= 1;
      if (!validouEtq) return;
    }
  }
  if (validouEtq && e.geraLoteEntrada) {
    e.producao = 1;
    GerarLoteEntrada();
  }
  if (e.atualizaLoteAbate == 1) AtualizarLoteAbate();
  if (validouEtq && e.atualizaPrateleira && !AtualizarPrateleira()) validouEtq = false;
  if (validouEtq && e.imprimeTesteira) {
    if (e.seta2ViaImpressa) MarcarSegundaVia();
    bool impressa = ImprimirLayoutEtiqueta(false);
    if (impressa) impressa = ImprimirLayoutEtiqueta(true);
    if (!impressa && e.seta2ViaImpressa) DesmarcarSegundaVia();
  }
  e.retornoValidacaoTesteira = validouEtq;
  NaTela(&TGeraEtiquetaTesteira::AvancarBarraProgresso);
  NaTela(&TGeraEtiquetaTesteira::MostrarEtiquetasImpressas);
  NaTela(&TGeraEtiquetaTesteira::AtualizarRastreabilidade);
  NaTela(&TGeraEtiquetaTesteira::AtualizarResumo);
  NaTela(&TGeraEtiquetaTesteira::AtualizarBuscaPallet);
  NaTela(&TGeraEtiquetaTesteira::AtualizarSaldoProducao);
  if (validouEtq && (etiquetaImpressa || !e.imprimeTesteira)) {
    // Without a panel there is nothing to show and nothing to wait for.
    painelMostrado_ = false;
    NaTela(&TGeraEtiquetaTesteira::MostrarConfirmacaoPesagem);
    if (painelMostrado_) {
      {
        std::unique_lock l(fimMutex_);
        fim_.wait_for(l, std::chrono::milliseconds(kTempoConfirmacaoPesagemMs),
                      [this] { return Terminated(); });
      }
      NaTela(&TGeraEtiquetaTesteira::OcultarConfirmacaoPesagem);
    }
  } else {
    e.retornoValidacaoTesteira = etiquetaImpressa;
  }
}

// ---- the label steps ----

QString TGeraEtiquetaTesteira::GerarNumeroCaixa() { return ::GerarNumeroCaixa(*this); }
void TGeraEtiquetaTesteira::ValidarEtiqueta() { ::ValidarEtiqueta(*this); }
void TGeraEtiquetaTesteira::GerarLoteEntrada() {
  const rtl::Variant antes = etiqueta.idLoteEntradaGerado;
  struct Anota {
    TGeraEtiquetaTesteira* job;
    const rtl::Variant& antes;
    ~Anota() {
      const rtl::Variant& agora = job->etiqueta.idLoteEntradaGerado;
      if (!agora.isEmpty() && (antes.isEmpty() || agora.toDouble() != antes.toDouble()))
        job->caixaGravada_ = true;
    }
  } anota{this, antes};
  ::GerarLoteEntrada(*this);
}
void TGeraEtiquetaTesteira::AtualizarLoteAbate() { ::AtualizarLoteAbate(*this); }
bool TGeraEtiquetaTesteira::AtualizarPrateleira() { return ::AtualizarPrateleira(*this); }
void TGeraEtiquetaTesteira::MarcarRegistroAbateImpresso() {
  ::MarcarRegistroAbateImpresso(etiqueta, dataBaseNameThread);
}
void TGeraEtiquetaTesteira::DesfazerEtiqueta(const QString& motivo) {
  // The decision on a box whose write was given up, bounded as a COMMIT's
  // is (the connection made again, the old backend ended first): what the
  // undo finds is final. Taken back, or found absent (not recorded); when
  // it fails the box stays in doubt and the warning names it.
  const db::ReplyWait decisao(kEsperaConfirmacaoMs, 0, {}, db::ReplyWait::Span::Whole);
  const bool removida = ::DesfazerEtiqueta(*this, motivo);
  caixaDesfeita_ = caixaDesfeita_ || removida;
  caixaAusente_ = caixaAusente_ || !removida;
}

// ---- a box left recorded when the connection was lost ----

namespace {

std::uint64_t perdasDaConexao(const QString& banco) {
  db::Database* b = FindDatabase(banco);
  return b && b->handle() ? b->handle()->stats().losses : 0;
}

}  // namespace

void TGeraEtiquetaTesteira::IniciarAcompanhamentoCaixa() {
  caixaGravada_ = false;
  caixaDesfeita_ = false;
  caixaAusente_ = false;
  perdasNoInicio_ = perdasDaConexao(dataBaseNameThread);
}

void TGeraEtiquetaTesteira::AvisarCaixaSemEtiqueta(bool etiquetaSaiu) {
  // A box recorded by this label, neither printed nor undone, while the
  // connection went: the operator is told its number, as not recorded when
  // the undo found no box, else as one to look for.
  if (!caixaGravada_ || caixaDesfeita_ || etiquetaSaiu) return;
  if (perdasDaConexao(dataBaseNameThread) == perdasNoInicio_) return;
  caixaGravada_ = false;
  try {
    Mensagem(caixaAusente_ ? TextoCaixaNaoGravada(etiqueta.numeroCaixa)
                           : TextoCaixaTalvezSemEtiqueta(etiqueta.numeroCaixa),
             20);
  } catch (...) {
  }
}

namespace {

using validacaoetiqueta::numeroOuNulo;
db::Database& bancoDoJob(const QString& nome) { return validacaoetiqueta::banco(nome); }

void marcaSegundaViaCaixa(const QString& banco, const QString& numeroCaixa, int valor) {
  db::Query q(bancoDoJob(banco));
  q.add(QStringLiteral("UPDATE KOVAR_PCP.LOTE_ENTRADA SET segunda_via = :segunda_via"));
  q.add(QStringLiteral(" WHERE numero_caixa = :numero_caixa"));
  q.ParamByName(QStringLiteral("segunda_via")).setAsInteger(valor);
  q.ParamByName(QStringLiteral("numero_caixa")).setAsString(numeroCaixa);
  q.ExecSQL();
}

}  // namespace

void TGeraEtiquetaTesteira::MarcarSegundaVia() {
  marcaSegundaViaCaixa(dataBaseNameThread, etiqueta.numeroCaixa, 1);
  db::Query q(bancoDoJob(dataBaseNameThread));
  q.add(
      QStringLiteral("INSERT INTO KOVAR_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, ESTACAO)"));
  q.add(QStringLiteral(" VALUES (:id_lote_entrada, :id_motivo_segunda_via, :estacao)"));
  numeroOuNulo(q.ParamByName(QStringLiteral("id_lote_entrada")), etiqueta.idLoteEntrada);
  numeroOuNulo(q.ParamByName(QStringLiteral("id_motivo_segunda_via")), etiqueta.idMotivoSegundaVia);
  q.ParamByName(QStringLiteral("estacao")).setAsString(etiqueta.nomeTerminal);
  q.ExecSQL();
}

void TGeraEtiquetaTesteira::DesmarcarSegundaVia() {
  marcaSegundaViaCaixa(dataBaseNameThread, etiqueta.numeroCaixa, 0);
}

// ---- messages ----

void TGeraEtiquetaTesteira::MostrarMensagemSincronizada() {
  const QString texto = mensagemSincronizada;
  const int fonte = tamanhoFonteMsg;
  const bool som = disparaSomErro;
  ui::synchronize([&] { MostrarMensagemPadrao(texto, fonte, som); });
}

void TGeraEtiquetaTesteira::Mensagem(const QString& texto, int tamanhoFonte) {
  mensagemSincronizada = texto;
  tamanhoFonteMsg = tamanhoFonte;
  disparaSomErro = true;
  MostrarMensagemSincronizada();
}

// ---- steps on the GUI thread ----

void TGeraEtiquetaTesteira::NaTela(void (TGeraEtiquetaTesteira::*passo)()) {
  if (!TemGancho(passo)) return;
  ui::synchronize([this, passo] { (this->*passo)(); });
}

bool TGeraEtiquetaTesteira::TemGancho(void (TGeraEtiquetaTesteira::*passo)()) const {
  using T = TGeraEtiquetaTesteira;
  if (passo == &T::MostrarInicioEtiquetas || passo == &T::MostrarEtiquetasImpressas)
    return ganchos_.barraStatus;
  if (passo == &T::IniciarBarraProgresso || passo == &T::AvancarBarraProgresso)
    return ganchos_.barraProgresso;
  if (passo == &T::AtualizarRastreabilidade) return ganchos_.rastreabilidade;
  if (passo == &T::AtualizarResumo) return ganchos_.resumo;
  if (passo == &T::AtualizarBuscaPallet) return ganchos_.buscaPallet;
  if (passo == &T::AtualizarSaldoProducao) return ganchos_.saldoProducao;
  if (passo == &T::MostrarConfirmacaoPesagem || passo == &T::OcultarConfirmacaoPesagem)
    return ganchos_.painel;
  return true;
}

void TGeraEtiquetaTesteira::MostrarInicioEtiquetas() {
  QStatusBar* barra = etiqueta.BarraStatus.data();
  if (!barra) return;
  barra->clearMessage();
  barra->showMessage(QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas));
}

void TGeraEtiquetaTesteira::IniciarBarraProgresso() {
  QProgressBar* barra = etiqueta.BarraProgressao.data();
  if (!barra) return;
  barra->setMinimum(0);
  barra->setMaximum(etiqueta.qtdEtiquetas);
  barra->setValue(0);
}

void TGeraEtiquetaTesteira::AvancarBarraProgresso() {
  QProgressBar* barra = etiqueta.BarraProgressao.data();
  if (!barra) return;
  barra->setValue(barra->value() + 1);
}

void TGeraEtiquetaTesteira::MostrarEtiquetasImpressas() {
  QStatusBar* barra = etiqueta.BarraStatus.data();
  if (!barra) return;
  barra->showMessage(QStringLiteral("Etiquetas Impressas: ") + QString::number(etiqueta.iteracaoEtiquetas) +
                     QStringLiteral(" de ") + QString::number(etiqueta.qtdEtiquetas));
}

namespace {

void reabrir(db::Query* q) {
  if (!q) return;
  try {
    q->Close();
    q->Open();
  } catch (...) {
  }
}

}  // namespace

void TGeraEtiquetaTesteira::AtualizarRastreabilidade() { reabrir(etiqueta.Q_Rastreabilidade); }

void TGeraEtiquetaTesteira::AtualizarResumo() { reabrir(etiqueta.Q_Resumo); }

void TGeraEtiquetaTesteira::AtualizarBuscaPallet() {
  db::Query* q = etiqueta.Q_BuscaPallet;
  if (!q) return;
  try {
    q->Close();
  } catch (...) {
    return;
  }
  try {
    q->Open();
  } catch (...) {
    MostrarMensagemPadrao(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20, true);
  }
}

void TGeraEtiquetaTesteira::AtualizarSaldoProducao() {
  db::Query* q = etiqueta.Q_SaldoProducao;
  if (!q) return;
  try {
    rtl::Variant produto;
    if (q->Active() && !q->IsEmpty()) produto = q->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsVariant();
    q->Close();
    q->Open();
    if (!produto.isEmpty()) q->Locate(QStringLiteral("CODIGO_PRODUTO"), produto);
    if (q->IsEmpty()) q->Close();
  } catch (...) {
  }
}

void TGeraEtiquetaTesteira::MostrarConfirmacaoPesagem() {
  QWidget* painel = etiqueta.pnlConfirmaPesagem.data();
  if (!painel) return;
  painel->setVisible(true);
  painel->repaint();
  painelMostrado_ = true;
}

void TGeraEtiquetaTesteira::OcultarConfirmacaoPesagem() {
  QWidget* painel = etiqueta.pnlConfirmaPesagem.data();
  if (painel) painel->hide();
}
