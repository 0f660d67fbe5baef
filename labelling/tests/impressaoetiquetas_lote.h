#pragma once
// A lot of the boning sector (origin "P") for one operation, granted to the
// test operator: the lot the screen looks up for its mode.
#include <QString>

#include "testsupport/testdb.h"

inline void LoteDoOperador(testsupport::TestDatabase& db, int id, int numero, const QString& descricao,
                           const QString& operacao) {
  db.exec(QStringLiteral(
              "INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, "
              "codigo_empresa, origem, valida_peso, valida_qtde_peca, retorno_materia_prima) "
              "VALUES (%1, %2, %3, '%4', 1, 'P', 0, 0, 0);"
              "INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) "
              "VALUES (%1, 'OPER1')")
              .arg(id)
              .arg(numero)
              .arg(descricao.isNull() ? QStringLiteral("NULL") : u'\'' + descricao + u'\'')
              .arg(operacao));
}
