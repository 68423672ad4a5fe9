#pragma once

#include "guide/XmltvReader.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace vistrel {

// Hands what the reader finds to another sink on a thread of its own, in batches, so that reading
// the file and writing the database share the work of an import between two cores. The other
// sink's first error is raised again on the reading side at the next hand-over or at Finish.
class TXmltvHandOver : public IXmltvSink {
public:
    explicit TXmltvHandOver(IXmltvSink& target);
    // Stops and joins the thread; what was not handed over yet is dropped.
    ~TXmltvHandOver() override;
    TXmltvHandOver(const TXmltvHandOver&) = delete;
    TXmltvHandOver& operator=(const TXmltvHandOver&) = delete;

    void Channel(TXmltvChannel&& channel) override;
    void Programme(TXmltvProgramme&& programme) override;
    // Waits until the target has everything; raises the target's error if it had one.
    void Finish();

private:
    using TRecord = std::variant<TXmltvChannel, TXmltvProgramme>;
    using TBatch = std::vector<TRecord>;

    void Add(TRecord&& record);
    void Send();
    void Run();
    void RaiseTargetError();

    IXmltvSink& target_;
    TBatch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TBatch> queue_;
    bool closing_ = false;
    bool idle_ = true;
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace vistrel
