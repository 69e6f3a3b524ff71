#pragma once

#include <QObject>

#include <memory>

// The alert sound of a hit and of the warning box: the desktop sound theme's "bell" event,
// or the display's bell where no sound server answers. Rings and returns at once, without
// waiting for the sound to end. The sound library is loaded at the first ring, not at start,
// and its code stays loaded from then on: its output drivers play on threads of their own,
// which may still be on their way out when the bell is gone.
class Bell : public QObject
{
    Q_OBJECT

public:
    // What carried the last ring to the player.
    enum class Voice { None, SoundTheme, Display };

    Bell();
    ~Bell() override;
    Bell(const Bell &) = delete;
    Bell &operator=(const Bell &) = delete;

    static Bell &instance();
    void ring();
    Voice lastVoice() const { return voice; }

signals:
    void rung();

private:
    bool playTheme();

    // The sound library and what the bell holds of it.
    struct Theme;

    std::unique_ptr<Theme> theme;
    // Set once the sound theme's output has failed; later rings go straight to the display's
    // bell instead of trying again, and failing again, on every hit.
    bool themeUnavailable = false;
    Voice voice = Voice::None;
};
