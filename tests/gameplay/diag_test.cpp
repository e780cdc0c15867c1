/*
 * Lets the bot play ten attempts at one level and, at each crash, prints what it foresaw beside
 * the walls the stick overlaps. Every pass asks the bot first, then steps the game, then compares
 * the new state with the previous one.
 */
#include "play_fixture.h"
#include "app/autoplay_bot.cpp"
#include <cstdio>

namespace ts::test {
TEST_F(PlayTest, DiagCrashes) {
    AutoplayBot* bot = nullptr;
    {
        Object& o = engine().world.Create("bot");
        engine().world.KeepOnLoad(o);
        bot = &o.Add<AutoplayBot>();
    }
    LoadPlay(1, 1);
    bot->attempts = 10; bot->world = 1; bot->level = 1;
    int prevState = 0;
    std::vector<std::pair<float,float>> hist;
    // At most 12000 frames, 200 s at 60 a second, so a bot that never finishes still ends the
    // loop.
    for (int f = 0; f < 60 * 200 && !bot->Finished(); ++f) {
        float keep = 0;
        if (PlayerController::Instance && play().stickBlock && main().gameState == 1) {
            int d = stick().direction;
            keep = bot->TimeToWall(d, 1.2f);
            float turn = bot->TimeToWall(-d, 1.2f);
            hist.push_back({keep, turn});
            // Twelve entries at most: a crash shows just the latest forecasts.
            if (hist.size() > 12) hist.erase(hist.begin());
        }
        game().Frame();
        int gs = main().gameState;
        // The step from 1 to -1 is seen on a single frame, so a crash prints once.
        if (prevState == 1 && gs == -1 && play().succeeded == 0) {

            std::printf("crash t=%.2f score=%d keepPred=%.2f shield=%d timer=%.2f\n", engine().time.Elapsed(), score().score, keep, stick().cellState, stick().stateTimer);
            Collider* sc = play().stick->Get<Collider>();
            for (BlockManager* c : Cells()) {
                if (!c->wallPart || !c->wallPart->ActiveSelf()) continue;
                Collider* wc = c->wallPart->Get<Collider>();
                if (engine().physics.Overlaps(*sc, *wc))
                    std::printf("  HIT cell state=%d timer=%.2f wallscale=(%.2f %.2f %.2f)\n", c->cellState, c->stateTimer,
                        c->wallPart->transform.LocalScale().x, c->wallPart->transform.LocalScale().y, c->wallPart->transform.LocalScale().z);
            }
            for (auto& h : hist) std::printf("   hist keep=%.2f turn=%.2f\n", h.first, h.second);
        }
        prevState = gs;
    }
    for (auto& r : bot->results) std::printf("%s\n", AttemptLine(0, r).c_str());
}
}
