#pragma once

#include "threads/IPCParams.h"
#include "threads/PCParam.h"

#include <memory>
#include <string>

namespace vistrel {

// The parameter list; create it with std::make_shared and hand it on through its interfaces.
class TPCParams : public virtual IPCParams {
public:
    explicit TPCParams(const TPCValues& values = {});
    ~TPCParams() override;

    void GetParams(int startIndex, std::vector<const TPCValue*>& values) const override;
    void Clear() override;
    void SetParams(const TPCValues& values) override;
    int Count() const override;
    // Raises EParamExceedsBounds ("Params bounds exceeded") for an index outside the values; the
    // accessor then keeps its previous position.
    TPCParam& Param(int index) override;

    // The value at Index, for the accessor; raises like Param when Index is outside.
    const TPCValue& Value(int index) const;

protected:
    std::u16string name_;

private:
    TPCValues values_;
    std::unique_ptr<TPCParam> param_;
};

} // namespace vistrel
