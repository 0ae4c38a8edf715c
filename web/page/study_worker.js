// A worker of the page's load study: runs load points as banyan-load runs
// them, one message each way per point: {type: "point", id, args, study,
// load} in, {type: "point", id, record} or {type: "error", id, message} out.
"use strict";

var modulePromise = null;
function banyanModule() {
  if (!modulePromise) {
    if (typeof BanyanModule === "undefined") importScripts("banyan.js");
    // eslint-disable-next-line no-undef
    modulePromise = BanyanModule();
  }
  return modulePromise;
}

self.onmessage = function (event) {
  var job = event.data;
  banyanModule().then(function (module) {
    try {
      var record = module.studyPoint(job.args, job.study, job.load);
      if (!record) throw new Error("no such load point");
      self.postMessage({ type: "point", id: job.id, record: record });
    } catch (e) {
      self.postMessage({ type: "error", id: job.id, message: String(e && e.message || e) });
    }
  }, function (e) {
    self.postMessage({ type: "error", id: job.id, message: String(e) });
  });
};
