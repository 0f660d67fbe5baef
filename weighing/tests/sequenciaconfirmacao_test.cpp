// The ordered checks of the weighing confirmation apart from the screen: each
// screen's list (which checks, always or only while none refused, which
// refusals stop the scale), the messages of the list's own refusals, and
// what runs after given refusals, with the checks' outcomes scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "weighing/u_sequenciaconfirmacao.h"

// Lets GoogleTest print a QString as readable text in failures. It is found by argument-dependent
// lookup, so it has to stay in the global namespace with QString and not move into the anonymous
// one below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace weighing;

namespace {

using P = PassoConfirmacao;
using M = MotivoRecusa;
constexpr auto Q = TelaPesagem::Quarteio;
constexpr auto G = TelaPesagem::Gancheira;
constexpr auto C = TelaPesagem::CorteMenor;
const QChar CR(13);

rtl::FormatSettings Separadores() {
  // Used in two ways: passed straight to the message builder, or installed for the whole process
  // when the full sequence formats the number itself.
  rtl::FormatSettings fs;
  fs.decimalSeparator = u'.';
  fs.thousandSeparator = u',';
  return fs;
}

// A screen whose checks answer as scripted; a rule routine's refusal shows
// the routine's text and sets erro, as the routines do.
class Roteiro : public TelaConfirmacao {
 public:
  // Scripted outcomes by step. A step without an entry passes, so a test names just the refusals
  // it wants.
  std::map<P, Desfecho> desfechos;
  std::map<P, QString> textoRotina;
  // Shared between the fake and the sequence: set on a refusal here and read back through Erro().
  // A Roteiro therefore serves one run; a second run on it would start as already refused.
  bool erro = false;
  bool habilitado = true;
  bool estorno = false;
  // Starts true, so a test can tell whether a refusal stopped the scale.
  bool pesando = true;
  QStringList mostradas;

  // Scripts a refusal that the list words itself: no text is shown here, and the message arrives
  // later through Recusa().
  void recusa(P passo, M motivo, const QString& texto = QString(), double valor = 0) {
    desfechos[passo] = {motivo, texto, valor};
  }
  // Scripts a refusal by a rule routine, which shows its own text while the check runs. That text
  // is kept apart from the outcome, whose own text stays empty.
  void rotina(P passo, const QString& texto) {
    desfechos[passo] = {M::Rotina, {}, 0};
    textoRotina[passo] = texto;
  }

  bool Erro() const override { return erro; }
  Desfecho Verifica(P passo) override {
    const auto it = desfechos.find(passo);
    // An outcome built from defaults stands for a check that did not refuse.
    if (it == desfechos.end()) return {};
    // The routine's message and the error flag take effect before the sequence sees the outcome,
    // so the order in mostradas is the order in which an operator would see the messages.
    if (it->second.motivo == M::Rotina) {
      mostradas << textoRotina[passo];
      erro = true;
    }
    return it->second;
  }
  void Recusa(const RecusaConfirmacao& r) override {
    // A routine's refusal comes with an empty text because it was already shown in Verifica();
    // adding it would put a blank entry in mostradas.
    if (!r.mensagem.texto.isEmpty()) mostradas << r.mensagem.texto;
    erro = true;
    // The flag is only ever lowered here, so a later refusal that does not stop the scale can't
    // start it again.
    if (r.desligaPesando) pesando = false;
  }
  bool ConfirmaHabilitado() const override { return habilitado; }
  bool Estorno() const override { return estorno; }
};

// How a screen runs a check: '-' not at all, 'a' always, 'g' only while no
// check refused; upper case: a refusal of the list's own also stops the scale.
struct Linha {
  P passo;
  // One column for each screen, in the order Quarteio, Gancheira, CorteMenor.
  char q, g, c;
};

TEST(SequenciaConfirmacao, ListaDeCadaTela) {
  // The row order is part of the expectation, since the comparison goes by index. EnderecoPallet
  // has two rows because its place relative to FaixaPeso differs by screen; no column uses both.
  const Linha tabela[] = {
      {P::Tara, 'a', 'A', 'A'},
      {P::EnderecoDigitado, 'a', 'a', '-'},
      {P::GancheiraIniciada, '-', 'A', '-'},
      {P::ValorTara, 'a', 'a', 'a'},
      {P::OrdemAtiva, 'a', 'A', 'A'},
      {P::QuantidadeOP, 'g', '-', '-'},
      {P::CodigoFabrica, 'a', 'A', 'A'},
      {P::ProdutoDigitado, 'a', 'A', 'A'},
      {P::EtiquetaDigitada, 'g', 'G', '-'},
      {P::MovimentoEntrada, 'g', 'G', 'G'},
      {P::MovimentoSaida, 'g', 'G', 'G'},
      {P::Layout, 'g', 'G', 'G'},
      {P::ListaEnderecos, 'g', 'G', 'G'},
      {P::EnderecoAlmoxarifado, 'g', 'G', 'G'},
      {P::EnderecoBloqueado, 'g', 'g', 'g'},
      {P::PesoZerado, 'g', 'G', 'G'},
      {P::LerEtiqueta, 'g', 'g', '-'},
      {P::RastreabilidadePecas, '-', '-', 'a'},
      {P::ProdutoQuarteio, 'g', 'g', 'g'},
      {P::SequencialProduto, 'a', 'a', 'a'},
      // Q checks the capacity before the weight range, G after it.
      {P::EnderecoPallet, 'g', '-', 'g'},
      {P::FaixaPeso, 'g', 'g', '-'},
      {P::EnderecoPallet, '-', 'g', '-'},
  };
  for (const TelaPesagem tela : {Q, G, C}) {
    std::vector<RegraPasso> esperado;
    for (const Linha& l : tabela) {
      // Picks the column for the screen being checked.
      const char x = tela == Q ? l.q : tela == G ? l.g : l.c;
      if (x == '-') continue;
      const char m = static_cast<char>(std::tolower(x));
      // The letter gives sempre and its case gives desligaPesando: 'A' becomes true and true, 'g'
      // becomes false and false. A '-' has been skipped before this.
      esperado.push_back({l.passo, m == 'a', x != m});
    }
    const std::vector<RegraPasso> lista = PassosDaConfirmacao(tela, true);
    // Fatal, because the loop below indexes both lists with one counter.
    ASSERT_EQ(lista.size(), esperado.size()) << int(tela);
    for (size_t i = 0; i < lista.size(); ++i) {
      EXPECT_EQ(lista[i].passo, esperado[i].passo) << int(tela) << " #" << i;
      EXPECT_EQ(lista[i].sempre, esperado[i].sempre) << int(tela) << " #" << i;
      EXPECT_EQ(lista[i].desligaPesando, esperado[i].desligaPesando) << int(tela) << " #" << i;
    }
  }
  // Q checks the layout only when it prints a stock label; G and C always.
  auto temLayout = [](TelaPesagem tela, bool etiqueta) {
    for (const RegraPasso& r : PassosDaConfirmacao(tela, etiqueta))
      if (r.passo == P::Layout) return true;
    return false;
  };
  EXPECT_FALSE(temLayout(Q, false));
  EXPECT_TRUE(temLayout(G, false));
  EXPECT_TRUE(temLayout(C, false));
}

// Recording needs three things together: no refusal, an enabled confirm button and no reversal
// mode. The last two runs change one of them at a time, with no check refusing.
TEST(SequenciaConfirmacao, SemRecusaTudoCorreEGrava) {
  for (const TelaPesagem tela : {Q, G, C}) {
    Roteiro r;
    const ResultadoConfirmacao res = SequenciaConfirmacao({tela, true}, r);
    // With no refusal the gated checks run as well, so the number executed equals the full list.
    EXPECT_EQ(res.executados.size(), PassosDaConfirmacao(tela, true).size());
    EXPECT_TRUE(res.grava);
    EXPECT_TRUE(r.mostradas.isEmpty());
  }
  // Reversal mode or a button the scale disarmed meanwhile: nothing recorded.
  Roteiro estorno;
  estorno.estorno = true;
  EXPECT_FALSE(SequenciaConfirmacao({G, true}, estorno).grava);
  Roteiro desarmado;
  desarmado.habilitado = false;
  EXPECT_FALSE(SequenciaConfirmacao({Q, true}, desarmado).grava);
}

TEST(SequenciaConfirmacao, QuarteioTaraNegativaSemEnderecoSeguemSoAsSempre) {
  // The separators the weighing screens set for the process.
  const rtl::FormatSettings antes = rtl::formatSettings();
  // SequenciaConfirmacao takes no format settings, so the tare message uses those of the process.
  // They are put back at the end so that other tests don't inherit them.
  rtl::setFormatSettings(Separadores());
  Roteiro r;
  r.recusa(P::Tara, M::TaraNegativa, QString(), -1);
  r.recusa(P::EnderecoDigitado, M::SemEndereco);
  const ResultadoConfirmacao res = SequenciaConfirmacao({Q, true}, r);
  // Both messages in order; the order, factory code and product checks
  // still run, the planned quantity and the label check do not.
  EXPECT_EQ(r.mostradas, QStringList({QString::fromUtf8("Valor Tara (-1.00) não pode ser menor que zero!"),
                                      QString::fromUtf8("Atenção! Informe o Endereçamento")}));
  // These are exactly the seven steps marked 'a' in the Quarteio column. QuantidadeOP comes
  // between OrdemAtiva and CodigoFabrica in the list but is gated, so the first refusal removes
  // it.
  EXPECT_EQ(res.executados, std::vector<P>({P::Tara, P::EnderecoDigitado, P::ValorTara, P::OrdemAtiva,
                                            P::CodigoFabrica, P::ProdutoDigitado, P::SequencialProduto}));
  EXPECT_FALSE(res.grava);
  EXPECT_TRUE(r.pesando);  // Q's scale goes on
  rtl::setFormatSettings(antes);
}

// A refusal doesn't hold back the always-checks that follow, so four messages appear in one
// confirmation. RastreabilidadePecas is an always-check on CorteMenor and still runs after three
// refusals.
TEST(SequenciaConfirmacao, VariasSempreUmaAposOutra) {
  Roteiro r;
  r.recusa(P::OrdemAtiva, M::SemOrdem);
  r.recusa(P::CodigoFabrica, M::SemCodigoFabrica);
  r.recusa(P::ProdutoDigitado, M::SemProduto);
  r.rotina(P::RastreabilidadePecas, QStringLiteral("saldo"));
  const ResultadoConfirmacao res = SequenciaConfirmacao({C, true}, r);
  EXPECT_EQ(
      r.mostradas,
      QStringList({QString::fromUtf8("Não existe Ordem de Produção de Tendal ativa!"),
                   QString::fromUtf8("É Necessário Configurar o Código de Fábrica no Cadastro de Linha de "
                                     "Produção!"),
                   QString::fromUtf8("É necessário informar o Produto!"), QStringLiteral("saldo")}));
  EXPECT_FALSE(res.grava);
  // Stopped by the list's own refusals: OrdemAtiva, CodigoFabrica and ProdutoDigitado all carry
  // 'A' on this screen.
  EXPECT_FALSE(r.pesando);
}

TEST(SequenciaConfirmacao, GancheiraSemGancheiraNaoGrava) {
  Roteiro r;
  r.recusa(P::GancheiraIniciada, M::SemGancheira);
  const ResultadoConfirmacao res = SequenciaConfirmacao({G, true}, r);
  EXPECT_EQ(r.mostradas, QStringList({QString::fromUtf8("É Necessário Iniciar uma Nova Gancheira!")}));
  EXPECT_FALSE(res.grava);
  // GancheiraIniciada carries 'A' for this screen, so its refusal lowers pesando.
  EXPECT_FALSE(r.pesando);
  // The other always-checks ran; no gated one did.
  for (const P p : res.executados)
    EXPECT_TRUE(p == P::Tara || p == P::EnderecoDigitado || p == P::GancheiraIniciada || p == P::ValorTara ||
                p == P::OrdemAtiva || p == P::CodigoFabrica || p == P::ProdutoDigitado ||
                p == P::SequencialProduto)
        << int(p);
}

// Once a gated check refuses, the later gated ones are skipped, so exactly one message is shown.
// The cases mix refusals worded by the list with routine ones, because the two set the error flag
// in different places.
TEST(SequenciaConfirmacao, PrimeiraRecusaCondicionadaParaAsDemais) {
  struct Caso {
    TelaPesagem tela;
    P passo;
    Desfecho desfecho;
    QString texto;
  } casos[] = {
      {G,
       P::MovimentoEntrada,
       {M::SemMovimentoEntrada},
       QString::fromUtf8("Informe o Tipo de Movimento de Entrada do Quarteio no Cadastro de Parâmetros de "
                         "Produção!!")},
      {Q,
       P::PesoZerado,
       {M::PesoZerado},
       QString::fromUtf8("Peso Zerado(0)!") + CR + QString::fromUtf8("Peso Inválido!!")},
      {C, P::EnderecoBloqueado, {M::Rotina}, QStringLiteral("bloqueado")},
      {Q, P::LerEtiqueta, {M::Rotina}, QStringLiteral("etiqueta")},
  };
  for (const Caso& c : casos) {
    Roteiro r;
    r.desfechos[c.passo] = c.desfecho;
    // A list refusal needs no text here, since the sequence words it; for those rows texto is just
    // the expected result.
    if (c.desfecho.motivo == M::Rotina) r.textoRotina[c.passo] = c.texto;
    const ResultadoConfirmacao res = SequenciaConfirmacao({c.tela, true}, r);
    EXPECT_EQ(r.mostradas, QStringList({c.texto})) << int(c.passo);
    EXPECT_FALSE(res.grava);
    // After it only the always-checks: the product key here.
    const auto pos = std::find(res.executados.begin(), res.executados.end(), c.passo);
    // Fatal, because the loop starts at pos + 1, which is invalid if the step never ran.
    ASSERT_NE(pos, res.executados.end());
    for (auto it = pos + 1; it != res.executados.end(); ++it)
      EXPECT_TRUE(*it == P::SequencialProduto || *it == P::RastreabilidadePecas) << int(*it);
  }
}

TEST(SequenciaConfirmacao, MensagensDasRecusasDaLista) {
  // One rule serves all the rows, since the wording depends on the reason and the screen and not
  // on the step. Its last flag is true so that the loop can check that it is carried over into the
  // refusal.
  const RegraPasso regra{P::Tara, true, true};
  struct Caso {
    TelaPesagem tela;
    Desfecho d;
    MensagemConfirmacao m;
    // What happens to the input field can depend on the screen: for the same SemOrdem, Quarteio
    // and Gancheira clear and focus the label, CorteMenor the product.
    EfeitoCampo efeito;
    bool erroCodigoBarras;
  } casos[] = {
      {Q,
       {M::TaraNegativa, {}, -1234.5},
       {QString::fromUtf8("Valor Tara (-1,234.50) não pode ser menor que zero!"), 12, false},
       EfeitoCampo::Nenhum,
       false},
      {G,
       {M::SemEndereco},
       {QString::fromUtf8("Atenção! Informe o Endereçamento"), 16, false},
       EfeitoCampo::Nenhum,
       false},
      {G,
       {M::SemGancheira},
       {QString::fromUtf8("É Necessário Iniciar uma Nova Gancheira!"), 18, false},
       EfeitoCampo::Nenhum,
       false},
      {Q,
       {M::OrdemInativa, QStringLiteral("100")},
       {QString::fromUtf8("Não é possível Realizar a Pesagem, pois a Ordem de Produção 100, não esta Ativa!"),
        12, false},
       EfeitoCampo::FocaProduto,
       false},
      {Q,
       {M::SemOrdem},
       {QString::fromUtf8("Não existe Ordem de Produção de Tendal ativa!"), 12, false},
       EfeitoCampo::LimpaFocaEtiqueta,
       false},
      {G,
       {M::SemOrdem},
       {QString::fromUtf8("Não existe Ordem de Produção de Tendal ativa!"), 12, false},
       EfeitoCampo::LimpaFocaEtiqueta,
       false},
      {C,
       {M::SemOrdem},
       {QString::fromUtf8("Não existe Ordem de Produção de Tendal ativa!"), 12, false},
       EfeitoCampo::LimpaFocaProduto,
       false},
      {C,
       {M::SemProduto},
       {QString::fromUtf8("É necessário informar o Produto!"), 24, false},
       EfeitoCampo::FocaProduto,
       false},
      {Q,
       {M::SemCodigoBarras},
       {QString::fromUtf8("É necessário informar o Código de Barras!"), 24, false},
       EfeitoCampo::Nenhum,
       true},
      {C,
       {M::SemMovimentoSaida},
       {QString::fromUtf8("Informe o Tipo de Movimento de Saída do Quarteio no Cadastro de Parâmetros de "
                          "Produção!!"),
        12, false},
       EfeitoCampo::Nenhum,
       false},
      {G,
       {M::SemLayout},
       {QString::fromUtf8(
            "É necessário configurar o Layout de Etiqueta do Quarteio no Cadastro de Parâmetros de "
            "Produção!!"),
        12, false},
       EfeitoCampo::Nenhum,
       false},
      {Q,
       {M::LayoutInativo, QStringLiteral("7")},
       {QString::fromUtf8("O Layout (7) encontra-se inativo! Por favor, verifique!"), 12, false},
       EfeitoCampo::Nenhum,
       false},
      {G,
       {M::LayoutInativo, QStringLiteral("7")},
       {QString::fromUtf8("O Layout (7) encontra-se inativo! Por favor, verifique! "), 12, false},
       EfeitoCampo::Nenhum,
       false},
      {C,
       {M::SemEnderecos},
       {QString::fromUtf8("É necessário informar o Endereço do Almoxarifado!!"), 12, false},
       EfeitoCampo::Nenhum,
       false},
      {Q,
       {M::EnderecoInvalido},
       {QString::fromUtf8("Endereço do Almoxarifado Inválido!!"), 12, false},
       EfeitoCampo::Nenhum,
       false},
      {G,
       {M::PesoZerado},
       {QString::fromUtf8("Peso Zerado(0)!") + CR + QString::fromUtf8("Peso Inválido!!"), 24, true},
       EfeitoCampo::Nenhum,
       false},
  };
  for (const Caso& c : casos) {
    // The separators are passed in here, so the tare of -1234.5 reads -1,234.50 without touching
    // the process settings. The texts are compared to the last character: LayoutInativo ends with
    // a space on Gancheira but not on Quarteio.
    const RecusaConfirmacao r = RecusaDoPasso(c.tela, regra, c.d, Separadores());
    EXPECT_EQ(r.mensagem.texto, c.m.texto);
    EXPECT_EQ(r.mensagem.tamanho, c.m.tamanho) << c.m.texto.toStdString();
    EXPECT_EQ(r.mensagem.padrao, c.m.padrao) << c.m.texto.toStdString();
    EXPECT_EQ(r.efeito, c.efeito) << c.m.texto.toStdString();
    EXPECT_EQ(r.erroCodigoBarras, c.erroCodigoBarras) << c.m.texto.toStdString();
    EXPECT_TRUE(r.desligaPesando);
  }
  // A rule routine has shown its own message and stops the scale itself.
  const RecusaConfirmacao rotina = RecusaDoPasso(G, {P::ProdutoQuarteio, false, true}, {M::Rotina});
  EXPECT_TRUE(rotina.mensagem.texto.isEmpty());
  // The rule passed in asks for the scale to stop, yet the result does not: for a routine refusal
  // the reason overrides the rule's flag.
  EXPECT_FALSE(rotina.desligaPesando);
}

}  // namespace
