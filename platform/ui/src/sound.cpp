#include "ui/sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include "system/paths.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "ui/guard.h"

namespace ui {

namespace {

// The system's paths ("C:\Work\Erro.wav") live in the station folder.
QString mapped(const QString& fileName) { return sys::localPath(fileName); }

}  // namespace

void beep() {
  if (seam::recordSound(QStringLiteral("beep"))) return;
  QApplication::beep();
}

WavePlayer::WavePlayer(QObject* owner, QString fileName) : QObject(owner), fileName_(std::move(fileName)) {}

QString WavePlayer::localFile() const { return mapped(fileName_); }

void WavePlayer::play() {
  try {
    const QString path = localFile();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      enabled_ = false;
      beep();
      return;
    }
    enabled_ = true;
    if (seam::recordSound(QStringLiteral("wave:") + path)) return;
    if (!effect_) {
      effect_ = new QSoundEffect(this);
      ui::on(effect_, &QSoundEffect::statusChanged, this, [this] {
        if (effect_->status() == QSoundEffect::Error) QApplication::beep();
      });
    }
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();  // no waiting for its end
  } catch (...) {
    // The player's errors are not the operator's business.
  }
}

void playWave(const QString& fileName) {
  // One player per file, living with the library's application object, so
  // the sound outlives the call but not the library.
  static QHash<QString, QPointer<WavePlayer>> players;
  auto& p = players[fileName];
  if (!p) p = new WavePlayer(&Application::instance(), fileName);
  p->play();
}

}  // namespace ui
