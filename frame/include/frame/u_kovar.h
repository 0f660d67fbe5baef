#pragma once
// U_KOVAR: the small database and text routines every screen and the label
// thread use. Each database routine opens its own query on the library's
// shared database "Data_Base" and frees it; none takes a lock of its own (the
// engine serialises each statement on the connection), so the label thread
// may call them too. Database errors reach the caller unchanged unless a
// routine says otherwise.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "rtl/variant.h"

class QWidget;
namespace db {
class Database;
class Query;
}  // namespace db

// The library's shared database (DataModule_Library->Database1).
// rtl::Exception when the data module does not exist (library released).
db::Database& BancoDaBiblioteca();
// The library database of that name ("Data_Base", ignoring case), or nullptr.
db::Database* FindDatabase(const QString& name);

QString UsuarioAtual();
rtl::Variant EmpresaAtual();
QString NomeEmpresa(double codigo);
rtl::DateTime DataHoraServidor();
rtl::Variant BuscaCampo(const QString& tabela, const QString& campo, const QString& chave,
                        const QString& condicao, const rtl::Variant& valor);
// Three of them in two steps, for a caller that opens their queries together
// with others (db::QueryBatch): the query, then its value (opening it).
std::unique_ptr<db::Query> ConsultaEmpresaAtual();
rtl::Variant ValorEmpresaAtual(db::Query& q);
std::unique_ptr<db::Query> ConsultaDataHoraServidor();
rtl::DateTime ValorDataHoraServidor(db::Query& q);
// The time an open ConsultaDataHoraServidor read.
rtl::DateTime LeDataHoraServidor(const db::Query& q);
// DataHoraServidor read once in a task's read scope (db::ReadScope): the
// task's time; elsewhere DataHoraServidor.
rtl::DateTime DataHoraServidorDaTarefa();
std::unique_ptr<db::Query> ConsultaBuscaCampo(const QString& tabela, const QString& campo, const QString& chave,
                                              const QString& condicao, const rtl::Variant& valor);
rtl::Variant ValorBuscaCampo(db::Query& q);
rtl::Variant LeConfiguracao(const QString& coluna);
double ProximoSequencial(const QString& sequencia);
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const rtl::Variant& valor);
QString NomeTerminal();
void HabilitaControles(QWidget* container, bool habilita);
QString HexParaTexto(const QByteArray& hex);
double LayoutExpAtivo(double id);
std::unique_ptr<db::Query> ConsultaLayoutExpAtivo(double id);
void MarcaUsoLayoutExp(const QString& database, double id);
QString MensagemPkg(const QString& mensagem);
QString SubstituiTexto(const QString& texto, const QString& de, const QString& para);
void SubstituiNoSql(db::Query& query, const QString& de, const QString& para);
void AlternaBlocosSql(db::Query& query, const QStringList& nomes, bool ativar);
QString ValorAposIgual(const QString& texto);

// Reads the host's "*BDE*" session rows as parameter lines (each ended by a
// line break) and deletes them; no commit of its own.
QString LeParametrosSessao();

// The pure parts, for callers that hold the inputs already.
// clientName: the environment value (empty when unset).
QString EscolheNomeTerminal(const QString& clientName, const QString& computerName);
QString AlternaBlocosTexto(QString texto, const QStringList& nomes, bool ativar);
