/*
 * Supplies the SQL that lists a station's scales and numbers their connections, and the test of
 * whether a socket already serves the configured scale. Both queries expect CODIGO_EMPRESA and
 * NOME_ESTACAO as parameters. Nothing is run or kept here: the callers execute the texts and own
 * the socket.
 */
#include "labelling/u_impressaoetiquetas_listabalancas.h"

#include "devices/clientsocket.h"

namespace labelling {

// INDICE numbers distinct addresses from 0, not rows: two items on COM3 and one on COM4 get 0, 0
// and 1. The address is the port, else the IP with its port. IS NOT DISTINCT FROM lets items
// without any address match their group too.
QString TextoBalancasDaEstacao() {
  // The station's items, once for the rows and once for the addresses.
  return QStringLiteral(
      "WITH ITENS AS (\n"
      "  SELECT PB.ID_PARAMETRO_BALANCA_ITEM, PB.PORTA, PB.IP, PB.IP_PORTA,\n"
      "         COALESCE(PB.PORTA, PB.IP || COALESCE(':' || PB.IP_PORTA, '')) ENDERECO\n"
      "    FROM KOVAR_PCP.PARAMETRO_BALANCA_ITEM PB\n"
      "    JOIN KOVAR_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA\n"
      "   WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "     AND P.ESTACAO = :NOME_ESTACAO),\n"
      "ENDERECOS AS (\n"
      "  SELECT ENDERECO, ROW_NUMBER() OVER (ORDER BY MIN(PORTA), MIN(IP_PORTA), MIN(IP)) - 1 INDICE\n"
      "    FROM ITENS\n"
      "   GROUP BY ENDERECO)\n"
      "SELECT /*BALANCAS_ESTACAO*/ PB.DESCRICAO_BALANCA, PB.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, "
      "PB.PORTA,\n"
      "       PB.ID_PARAMETRO_BALANCA, E.INDICE, PB.PADRAO, P.CODIGO_EMPRESA, B.NOME_MODELO_BALANCA\n"
      "  FROM KOVAR_PCP.PARAMETRO_BALANCA_ITEM PB\n"
      "  JOIN KOVAR_PCP.BALANCA B ON B.ID_BALANCA = PB.ID_BALANCA\n"
      "  JOIN KOVAR_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA\n"
      "  JOIN ITENS I ON I.ID_PARAMETRO_BALANCA_ITEM = PB.ID_PARAMETRO_BALANCA_ITEM\n"
      "  LEFT JOIN ENDERECOS E ON E.ENDERECO IS NOT DISTINCT FROM I.ENDERECO\n"
      " ORDER BY PB.PADRAO DESC, PB.ID_PARAMETRO_BALANCA_ITEM");
}

// Numbers by PORTA alone, one row per port with its lowest item id. Items without a port fall into
// a single row.
QString TextoListaBalanca() {
  return QStringLiteral(
      "SELECT /*LISTA_BALANCA*/ ROW_NUMBER() OVER (ORDER BY PB.PORTA) - 1 INDICE, PB.PORTA,\n"
      "       MIN(PB.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM\n"
      "  FROM KOVAR_PCP.PARAMETRO_BALANCA_ITEM PB\n"
      "  JOIN KOVAR_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND P.ESTACAO = :NOME_ESTACAO\n"
      " GROUP BY PB.PORTA\n"
      " ORDER BY PB.PORTA");
}

bool SocketNaBalanca(const devices::ClientSocket& socket, const TParametrizacaoPeriferico& parametros) {
  // A connection still being made counts; an idle socket does not, even with the right host and
  // port.
  if (!socket.active() && !socket.connecting()) return false;
  return socket.host() == parametros.balancaIP && socket.port() == parametros.balancaIpPorta;
}

}  // namespace labelling
