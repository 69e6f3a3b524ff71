/*
 * Carries out a hit in fixed order: the ship has already jumped when a reward box opens, because
 * that box blocks until it is closed.
 */
#include "hitreaction.h"

#include "gameconstants.h"
#include "scoreboard.h"
#include "stagewindow.h"

void HitReaction::run(StageWindow &window)
{
    window.beep();
    window.setLeft(window.liveTarget(), TargetHitLeft);
    const HitReward &reward = window.definition().reward;
    switch (reward.kind) {
    case RewardKind::Scoreboard:
        Scoreboard::award(window, reward.points);
        break;
    case RewardKind::MessageBox:
        window.message(reward.message, reward.caption);
        break;
    case RewardKind::None:
        break;
    }
}
