#pragma once
// The label station's scales: the texts of the two queries that list them
// (the combo's qryBalanca and the list of ports Q_ListaBalanca) and the
// rule that tells whether the chosen TCP scale is the one connected.
#include <QString>

#include "peripherals/u_parametrizacaoperiferico.h"

namespace devices {
class ClientSocket;
}

namespace labelling {

// qryBalanca: the station's scale items, the default first. INDICE is the
// item's place among the station's distinct addresses (the port, or the IP
// and its TCP port), numbered as Q_ListaBalanca numbers the serial ports, so
// a serial item's INDICE is its port in the list.
QString TextoBalancasDaEstacao();
// Q_ListaBalanca: one row per port of the station's items (TCP items, which
// have none, share the last row), with the lowest item of each.
QString TextoListaBalanca();

// The socket is connected (or connecting) to the host and TCP port of
// parametros: choosing another TCP scale must reconnect.
bool SocketNaBalanca(const devices::ClientSocket& socket, const TParametrizacaoPeriferico& parametros);

}  // namespace labelling
