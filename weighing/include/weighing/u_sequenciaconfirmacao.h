#pragma once
// The ordered checks of a weighing confirmation, apart from the screen: which
// checks each screen runs, which run whatever an earlier one refused
// (always) and which only while none has (gated), the message each refusal
// of the list's own shows, what it does to the fields, and whether the
// record stage runs. The screen answers each check (its look-ups, its rule
// routines) and carries out the refusals; a test can answer them instead.
#include <QString>
#include <vector>

#include "rtl/format.h"
#include "weighing/u_telapesagem.h"

namespace weighing {

enum class PassoConfirmacao {
  Tara,                  // the tare is not negative
  EnderecoDigitado,      // Q, G: the address combo has a text
  GancheiraIniciada,     // G: a rack was started
  ValorTara,             // the tare taken for the record
  OrdemAtiva,            // the production order runs
  QuantidadeOP,          // Q: the order item's planned quantity
  CodigoFabrica,         // the line has a factory code
  ProdutoDigitado,       // the product field has a text
  EtiquetaDigitada,      // Q, G: the carcass label field has a text
  MovimentoEntrada,      // the parameters' entry movement type
  MovimentoSaida,        // the parameters' exit movement type
  Layout,                // the stock label's layout (Q only when one is printed)
  ListaEnderecos,        // the production warehouse has addresses
  EnderecoAlmoxarifado,  // the address is active; the warehouse of the piece
  EnderecoBloqueado,     // the address is not blocked
  PesoZerado,            // the piece weighs something
  LerEtiqueta,           // Q, G: the carcass label read again
  RastreabilidadePecas,  // C: the order's piece balance
  ProdutoQuarteio,       // the product against the parameters and the carcass
  SequencialProduto,     // the product key and its order item
  EnderecoPallet,        // the address's capacity and product mixing
  FaixaPeso,             // Q, G: the weight range
};

// One check of a screen's list.
struct RegraPasso {
  PassoConfirmacao passo;
  bool sempre;          // runs whatever an earlier check refused
  bool desligaPesando;  // a refusal of the list's own also stops the scale
};

// The checks a screen runs, in their order. Q checks the layout only when it
// prints a stock label (etiquetaEstoque).
std::vector<RegraPasso> PassosDaConfirmacao(TelaPesagem tela, bool etiquetaEstoque);

enum class MotivoRecusa {
  Nenhum,        // accepted
  TaraNegativa,  // valor: the tare
  SemEndereco,
  SemGancheira,
  OrdemInativa,  // texto: the order
  SemOrdem,
  SemCodigoFabrica,
  SemProduto,
  SemCodigoBarras,
  SemMovimentoEntrada,
  SemMovimentoSaida,
  SemLayout,
  LayoutInativo,  // texto: the layout
  SemEnderecos,
  EnderecoInvalido,
  PesoZerado,
  Rotina,  // a rule routine refused and showed its own message
};

// What a check found.
struct Desfecho {
  Desfecho() = default;
  Desfecho(MotivoRecusa m, const QString& t = QString(), double v = 0) : motivo(m), texto(t), valor(v) {}
  MotivoRecusa motivo = MotivoRecusa::Nenhum;
  QString texto;
  double valor = 0;
  bool recusa() const { return motivo != MotivoRecusa::Nenhum; }
};

// What a refusal does to the fields besides erro.
enum class EfeitoCampo {
  Nenhum,
  FocaProduto,        // focus the product, its description emptied
  LimpaFocaEtiqueta,  // the carcass label field cleared and focused
  LimpaFocaProduto,   // the product field cleared and focused
};

// A message of the list: a message box in the screen's name (M) or the
// standard message (P), both with the error sound.
struct MensagemConfirmacao {
  QString texto;
  int tamanho = 0;
  bool padrao = false;
  bool operator==(const MensagemConfirmacao&) const = default;
};

struct RecusaConfirmacao {
  PassoConfirmacao passo;
  MensagemConfirmacao mensagem;  // empty: the rule routine has shown its own
  EfeitoCampo efeito = EfeitoCampo::Nenhum;
  bool erroCodigoBarras = false;
  bool desligaPesando = false;
};

// The message and effects of a refusal of the list's own.
RecusaConfirmacao RecusaDoPasso(TelaPesagem tela, const RegraPasso& regra, const Desfecho& d,
                                const rtl::FormatSettings& fs = rtl::formatSettings());

// What the list needs of a screen.
class TelaConfirmacao {
 public:
  virtual ~TelaConfirmacao() = default;
  // The screen's erro: set by the refusals and by the rule routines.
  virtual bool Erro() const = 0;
  // Runs the check (look-ups, rule routines, what an accepted check sets).
  virtual Desfecho Verifica(PassoConfirmacao passo) = 0;
  // Shows the refusal's message, then sets erro and carries out its effects.
  virtual void Recusa(const RecusaConfirmacao& recusa) = 0;
  // Asked after the checks (their messages keep the screen's events going).
  virtual bool ConfirmaHabilitado() const = 0;
  virtual bool Estorno() const = 0;
};

struct EntradaConfirmacao {
  TelaPesagem tela = TelaPesagem::Quarteio;
  bool etiquetaEstoque = false;  // Q: a stock label is printed
};

struct ResultadoConfirmacao {
  std::vector<PassoConfirmacao> executados;  // the checks that ran, in order
  // The record stage runs: the button enabled, not reversing, no refusal.
  bool grava = false;
};

// Runs the screen's checks in order against the screen.
ResultadoConfirmacao SequenciaConfirmacao(const EntradaConfirmacao& entrada, TelaConfirmacao& tela);

}  // namespace weighing
