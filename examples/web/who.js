// Loads who.json from this page's directory every few seconds and shows its
// nodes. Every text from the file is set as text, never as markup.
"use strict";

(function () {
  const body = document.body;
  const refreshSeconds = Number(body.dataset.refresh) || 30;
  const staleSeconds = Number(body.dataset.stale) || 300;

  const board = document.getElementById("board");
  const message = document.getElementById("message");
  const table = document.getElementById("nodes");
  const rows = document.getElementById("rows");
  const time = document.getElementById("time");

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
    table.hidden = true;
  }

  function cell(row, text, className) {
    const td = row.insertCell();
    td.textContent = String(text);
    if (className) td.className = className;
    return td;
  }

  function show(data) {
    const at = Date.parse(data.time);
    board.textContent = data.board || "\u00a0";
    time.textContent = isNaN(at) ? "" : "As of " + new Date(at).toLocaleString();
    if (isNaN(at) || !Array.isArray(data.nodes)) {
      showMessage("Who is on-line cannot be shown just now.");
      return;
    }
    if (Date.now() - at > staleSeconds * 1000) {
      showMessage("Who is on-line is out of date: the board has not told us for a while.");
      return;
    }
    rows.replaceChildren();
    for (const node of data.nodes) {
      const row = rows.insertRow();
      row.className = node.status === "online" ? "online" : "idle";
      cell(row, node.node, "node");
      if (node.status === "waiting") {
        // As on the door's screen: "Waiting for call ..." from the name's column.
        cell(row, node.activity).colSpan = 2;
      } else {
        cell(row, node.name);
        cell(row, node.activity);
      }
    }
    message.hidden = true;
    table.hidden = false;
  }

  async function load() {
    try {
      const response = await fetch("who.json", { cache: "no-store" });
      if (!response.ok) throw new Error(response.status);
      show(await response.json());
    } catch (error) {
      board.textContent = "\u00a0";
      time.textContent = "";
      showMessage("Who is on-line cannot be shown just now.");
    }
    body.dataset.loaded = String(Number(body.dataset.loaded || 0) + 1);
  }

  load();
  setInterval(load, refreshSeconds * 1000);
})();
