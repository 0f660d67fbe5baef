#pragma once
// The serial port's own set-up dialog: the port name, baud rate, data bits,
// parity, stop bits and flow control of one port, offered in combo boxes.
// OK applies them to the port (at once when it is open); Cancel leaves the
// port as it was. Storing them is the caller's (SerialSettings::save).
//
//   if (devices::ShowSetupDialog(*port)) ...   // OK
#include <QComboBox>

#include "devices/serialport.h"
#include "ui/form.h"

class QPushButton;

namespace devices {

class SetupDialog : public ui::Form {
  Q_OBJECT
 public:
  SetupDialog(QWidget* owner, const SerialSettings& s);

  // The settings the controls show (what OK applies).
  SerialSettings settings() const;

  QComboBox* cmbPorta;
  QComboBox* cmbVelocidade;
  QComboBox* cmbBitsDados;
  QComboBox* cmbParidade;
  QComboBox* cmbBitsParada;
  QComboBox* cmbControleFluxo;
  QPushButton* btnOK;
  QPushButton* btnCancelar;

 private:
  SerialSettings base_;
};

// Shows the dialog modally for the port; true when OK applied its settings.
bool ShowSetupDialog(SerialPort& port, QWidget* owner = nullptr);

}  // namespace devices
