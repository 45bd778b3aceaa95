"use strict";
// The request page: searches over the WebSocket, actions over HTTP with the key in a header.
// Every text from the program is put in as text, never as markup.
(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const key = params.get("k") || sessionStorage.getItem("reelvistaKey") || "";
  if (key) sessionStorage.setItem("reelvistaKey", key);
  let phone = localStorage.getItem("reelvistaPhone");
  if (!/^[0-9a-f]{32}$/.test(phone || "")) {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    phone = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
    localStorage.setItem("reelvistaPhone", phone);
  }

  let socket = null;
  let sequence = 0;
  let shownSequence = -1;
  let retryMs = 500;
  let refused = false;
  let state = null;
  let noticeTimer = 0;

  function notice(text, good) {
    const box = $("notice");
    box.textContent = text;
    box.className = good ? "notice good" : "notice";
    box.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { box.hidden = true; }, 2500);
  }

  function showLink(text, lost) {
    $("link").textContent = text;
    $("link").className = lost ? "link lost" : "link";
  }

  async function act(action, body) {
    try {
      const reply = await fetch("/api/" + action, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Reelvista-Key": key,
                   "X-Reelvista-Phone": phone },
        body: JSON.stringify(body || {}),
        cache: "no-store",
        credentials: "omit",
      });
      const answer = await reply.json().catch(() => ({}));
      if (!reply.ok) {
        notice(answer.error || "操作没有完成");
        return null;
      }
      return answer;
    } catch (e) {
      notice("连接不上点歌服务");
      return null;
    }
  }

  // A title inside a sentence, kept from turning the sentence's direction.
  const isolated = (title) => "\u2068" + title + "\u2069";

  function button(text, className, onClick) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.className = className;
    b.addEventListener("click", onClick);
    return b;
  }

  function textBlock(title, sub) {
    const block = document.createElement("div");
    block.className = "text";
    const t = document.createElement("div");
    t.className = "title";
    t.textContent = title;
    block.appendChild(t);
    if (sub) {
      const s = document.createElement("div");
      s.className = "sub";
      s.textContent = sub;
      block.appendChild(s);
    }
    return block;
  }

  function showResults(message) {
    if (message.n < shownSequence) return;
    shownSequence = message.n;
    const list = $("results");
    list.replaceChildren();
    if ($("search").value.trim() === "") {
      $("found").textContent = "";
      return;
    }
    if (!message.ready) {
      $("found").textContent = "歌曲库正在准备，请稍候…";
      return;
    }
    $("found").textContent = message.total === 0 ? "没有找到"
        : message.total > message.songs.length
            ? "找到 " + message.total + " 首，显示前 " + message.songs.length + " 首"
            : "找到 " + message.total + " 首";
    for (const song of message.songs) {
      const item = document.createElement("li");
      item.className = "song";
      item.appendChild(textBlock(song.title, [song.artist, song.genre].filter(Boolean).join(" · ")));
      item.appendChild(button("点歌", "add", async () => {
        if (await act("add", { song: song.id, next: false })) notice("已点歌：" + isolated(song.title), true);
      }));
      item.appendChild(button("优先", "next", async () => {
        if (await act("add", { song: song.id, next: true })) notice("下一首播放：" + isolated(song.title), true);
      }));
      list.appendChild(item);
    }
  }

  function showState(message) {
    state = message;
    $("now").textContent = message.now ? message.now.title : "没有歌曲在播放";
    const parts = [];
    if (message.now) parts.push(message.paused ? "已暂停" : "播放中");
    if (message.sound) parts.push(message.sound);
    if (message.key) parts.push(message.key);
    parts.push("音量 " + message.volume + "%");
    $("status").textContent = parts.join(" · ");
    for (const b of document.querySelectorAll(".controls .host")) b.disabled = !message.host;
    $("unlock").hidden = message.host || !message.pinSet;
    const list = $("queue");
    list.replaceChildren();
    message.queue.forEach((row, index) => {
      const item = document.createElement("li");
      item.className = row.mine ? "row mine" : "row";
      item.dataset.row = String(row.row);
      item.appendChild(textBlock((index + 1) + ". " + row.title, ""));
      if (row.mine || message.host) {
        if (index > 0) item.appendChild(button("上移", "up", () => act("up", { row: row.row })));
        item.appendChild(button("删除", "remove", () => act("remove", { row: row.row })));
      }
      list.appendChild(item);
    });
    $("more").textContent = message.more > 0 ? "还有 " + message.more + " 首" : "";
    if (message.queue.length === 0) $("more").textContent = "还没有待播的歌";
  }

  function askSearch() {
    const text = $("search").value;
    if (text.trim() === "") {
      $("results").replaceChildren();
      $("found").textContent = "";
      shownSequence = ++sequence;
      return;
    }
    if (socket && socket.readyState === WebSocket.OPEN)
      socket.send(JSON.stringify({ t: "search", q: text, n: ++sequence }));
  }

  function connect() {
    if (!key) {
      showLink("缺少访问密钥", true);
      notice("请扫描电视上的二维码打开本页");
      return;
    }
    socket = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws");
    socket.addEventListener("open", () => {
      socket.send(JSON.stringify({ t: "hello", key: key, phone: phone }));
    });
    socket.addEventListener("message", (event) => {
      let message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      if (message.t === "state") {
        if ($("link").textContent !== "已连接") {
          showLink("已连接", false);
          retryMs = 500;
          askSearch();
        }
        showState(message);
      } else if (message.t === "results") {
        showResults(message);
      }
    });
    socket.addEventListener("close", (event) => {
      if (event.code === 4403) {
        refused = true;
        showLink(event.reason === "blocked" ? "已被主持人阻止" : "访问密钥不对", true);
        notice(event.reason === "blocked" ? "这部手机已被主持人阻止" : "请重新扫描电视上的二维码");
        return;
      }
      showLink("连接中断，正在重连…", true);
      if (!refused) setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 8000);
    });
  }

  $("search").addEventListener("input", askSearch);
  $("skip").addEventListener("click", () => act("skip"));
  $("pause").addEventListener("click", () => act("pause"));
  $("channel").addEventListener("click", () => act("channel"));
  $("keyUp").addEventListener("click", () => act("key", { step: 1 }));
  $("keyDown").addEventListener("click", () => act("key", { step: -1 }));
  $("volumeUp").addEventListener("click", () => act("volume", { step: 1 }));
  $("volumeDown").addEventListener("click", () => act("volume", { step: -1 }));
  $("unlock").addEventListener("submit", async (event) => {
    event.preventDefault();
    const answer = await act("unlock", { pin: $("pin").value });
    $("pin").value = "";
    if (answer) notice("已解锁主持人功能", true);
  });
  connect();
})();
