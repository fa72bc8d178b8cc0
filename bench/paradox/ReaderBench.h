#pragma once

#include <QString>

namespace tfx::bench {

// The Paradox reader's own phases on the large catalogue, each timed alone in a fresh process:
// the first read of Estoque, its rows ordered by Produto, the first read of Cad_Produtos, its
// descriptions folded and ranked, then Estoque read again after an edit while the version read
// before is still held (the peak of that phase is what both versions take together).
class ReaderBench
{
public:
    static void run(const QString& folder);
};

} // namespace tfx::bench
