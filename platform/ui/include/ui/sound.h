#pragma once
// Sounds of the screens. A wave file (a station path such as "C:\Work\Erro.wav",
// mapped to the station folder) plays without waiting; when the file is
// missing or cannot play, the system's default beep sounds instead. Never
// throws. Under the test seam the sound is recorded, not played.
#include <QObject>
#include <QString>

class QSoundEffect;

namespace ui {

// The default beep.
void beep();

// A player of one wave file (the invisible media player of the forms).
class WavePlayer : public QObject {
  Q_OBJECT
 public:
  explicit WavePlayer(QObject* owner, QString fileName);
  const QString& FileName() const { return fileName_; }
  QString localFile() const;  // the mapped path
  bool Enabled() const { return enabled_; }
  // Plays the file when it exists (enabling the player), otherwise disables
  // the player and beeps.
  void play();

 private:
  QString fileName_;
  bool enabled_ = true;
  QSoundEffect* effect_ = nullptr;
};

// Plays a wave file once, not waiting.
void playWave(const QString& fileName);

}  // namespace ui
