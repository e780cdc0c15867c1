#pragma once
// What a peer's score report may claim. Nothing on the wire proves a score, and the margin rule
// ends a duel on one: a claim is believed only as far as play allows. A run's score rises a
// point a dot, and dots come no faster than the spin carries them past the stick, so a claim may
// lie above the last one taken by at most that rate (with room to spare) over the time between,
// counted for the first one from the start of play.

namespace ts {

enum class ClaimVerdict : unsigned char {
    Taken,        // plausible: it moves the standings and the margin rule
    Stale,        // no higher than the last taken (a late or repeated report): not news
    Refused,      // not a score, below 0, or more than play allows: dropped and counted
};

struct ScoreClaimRule {
    // Points a claim may run ahead of the rate: a phone's countdown ends a little before ours,
    // and a few reports may come in one datagram burst after a stall of the network.
    static constexpr int kSlack = 3;
    static constexpr double kSafety = 2;   // times the fastest rate play allows
};

// claim: the parsed score (nullopt: the field was not a number). last: the last claim taken in
// this match (0 before the first); seconds: since it was taken, or since play began.
// fastestRate(score): the most points a second a run can make at that score.
template <class Rate>
ClaimVerdict JudgeScoreClaim(long long claim, int last, double seconds, Rate fastestRate) {
    if (claim < 0) return ClaimVerdict::Refused;
    if (claim <= last) return ClaimVerdict::Stale;
    if (seconds < 0) seconds = 0;
    // The rate grows with the score (the spin's top speed does): it is taken at the highest score
    // the bound itself allows, found in two steps, never at the claim (which may be anything).
    const auto reach = [&](double atScore) {
        const int at = atScore > 1e9 ? 1000000000 : static_cast<int>(atScore);
        return last + ScoreClaimRule::kSlack + ScoreClaimRule::kSafety * static_cast<double>(fastestRate(at)) * seconds;
    };
    const double bound = reach(reach(last));
    return static_cast<double>(claim) <= bound ? ClaimVerdict::Taken : ClaimVerdict::Refused;
}

}  // namespace ts
