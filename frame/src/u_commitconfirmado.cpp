#include "frame/u_commitconfirmado.h"

#include "db/database.h"

bool CommitEmDuvida(const std::exception& e) {
  const auto* d = dynamic_cast<const db::EDatabaseError*>(&e);
  return d && d->sqlState() == QLatin1String("08007");  // transaction resolution unknown
}

void CommitConfirmado(db::Database& banco, const std::function<bool()>& gravado) {
  try {
    banco.commit();
  } catch (const db::EDatabaseError& e) {
    if (!CommitEmDuvida(e)) throw;
    bool encontrado = false;
    try {
      encontrado = gravado();
    } catch (const db::EDatabaseError&) {
      throw e;
    }
    if (!encontrado)
      throw db::EDatabaseError(
          QStringLiteral("The connection to the database was lost: the open transaction was rolled back"),
          QStringLiteral("08006"));
  }
}

bool ExisteRegistro(db::Database& banco, const QString& sql, double id) {
  db::Query q(banco);
  q.setSQL(sql);
  q.ParamByName(QStringLiteral("id")).setAsFloat(id);
  q.Open();
  return !q.Eof();
}

QString TextoCaixaTalvezSemEtiqueta(const QString& numeroCaixa) {
  return QStringLiteral("A conexão com o banco de dados caiu: a caixa ") + numeroCaixa +
         QStringLiteral(" pode ter ficado gravada sem etiqueta! Verifique-a.");
}
